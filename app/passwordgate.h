#pragma once

class Session;

// The window's side of a file with a password of its own: asked for in a
// dialog whenever a file does not open with the built-in key.
namespace PasswordGate {

void install();
// Opens the session's file at the start, up to three tries at its password;
// false (the message shown) when it stays shut and the program should end.
bool unlock(Session& session);

} // namespace PasswordGate
