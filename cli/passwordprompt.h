#pragma once
#include <QByteArray>
#include <QString>

// Passwords on the command line: from the environment when set, else asked
// on the terminal without echo. Never from an argument, where the process
// list would show it.
namespace PasswordPrompt {

// The current password of a file that has one: TALLYVANE_PASSWORD, else up
// to three prompts.
void install();

// A new password: TALLYVANE_NEW_PASSWORD, else asked twice, the answers
// agreeing. Empty, disagreeing or with no terminal: refused (CommandRefused).
QByteArray newPassword();

} // namespace PasswordPrompt
