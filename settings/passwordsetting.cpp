/*
 * Handles the file's own password: checks whether one is set or matches, checks a new one twice,
 * and rekeys the file. apply releases the database connection around Rekey::rekey, then reopens it
 * and the lists.
 */
#include "settings/passwordsetting.h"
#include "session/session.h"
#include "store/errors.h"
#include "store/rekey.h"

namespace PasswordSetting {

bool isSet(Session& session) { return !session.db().password().isEmpty(); }

bool matches(Session& session, const QByteArray& given) { return given == session.db().password(); }

void checkNew(const QString& first, const QString& again)
{
    if (first.isEmpty()) throw CommandRefused(QStringLiteral("新密码不能为空。密码未改变。"));
    if (first != again) throw CommandRefused(QStringLiteral("两次输入的新密码不一致。密码未改变。"));
}

QString apply(Session& session, const QByteArray& newPassword, const LongWork& runLong)
{
    session.requireIdle();
    session.db().requireWritable();
    // This is noted before the connection is released, so the lists are reopened afterwards only
    // if one of them was open before.
    const bool listsWereOpen = session.employeeList().isOpen() || session.punchList().isOpen();
    session.releaseDatabase();
    QString backup;
    try {
        const QString path = session.databasePath();
        const auto work = [&] { backup = Rekey::rekey(Rekey::hold(path), newPassword); };
        if (runLong) runLong(work);
        else work();
    } catch (...) {
        // The failure path restores the connection and lists too, so the session stays usable
        // after a refused or failed rekey.
        session.db();
        if (listsWereOpen) session.openLists();
        throw;
    }
    session.db();
    if (listsWereOpen) session.openLists();
    return backup;
}

} // namespace PasswordSetting
