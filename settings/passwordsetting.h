#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class Session;

// The file's own password from a window: set, changed or taken away again.
namespace PasswordSetting {

// The file has a password of its own (else the built-in key).
bool isSet(Session& session);
// given is the password the file is open with.
bool matches(Session& session, const QByteArray& given);

// What a new password must be; throws CommandRefused otherwise.
void checkNew(const QString& first, const QString& again);

// Rekeys the session's file (newPassword empty: back to the built-in key):
// its connection closed meanwhile and opened again, the lists reopened if
// they were. Refused during long work and while another process has the
// file open. Returns the backup written first. runLong runs the copying (a
// window runs it beside its event loop); by default, in the call.
using LongWork = std::function<void(const std::function<void()>& work)>;
QString apply(Session& session, const QByteArray& newPassword, const LongWork& runLong = {});

} // namespace PasswordSetting
