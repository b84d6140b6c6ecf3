#include "app/passwordgate.h"
#include "widgets/dialogs.h"
#include "session/session.h"
#include "store/errors.h"
#include "store/passwords.h"
#include <QCoreApplication>
#include <QDir>
#include <QThread>

namespace PasswordGate {

void install()
{
    Passwords::setSource([](const QString& shown, int, bool wrongBefore) -> std::optional<QByteArray> {
        // A worker's own connection uses the password given at the start; it never asks.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) return std::nullopt;
        const QString file = QDir::toNativeSeparators(shown);
        const QString prompt = wrongBefore ? QStringLiteral("密码错误，请重新输入。\n数据库“%1”的密码：").arg(file)
                                           : QStringLiteral("数据库“%1”设置了密码，请输入密码：").arg(file);
        const auto given = Dialogs::askPassword(nullptr, QStringLiteral("输入密码"), prompt);
        if (!given) return std::nullopt;
        return given->toUtf8();
    });
}

bool unlock(Session& session)
{
    try {
        session.db();
    } catch (const KeyRefused& e) {
        Dialogs::showError(nullptr, e.message());
        return false;
    } catch (const TvError&) {
        // Said by the main window when it opens its lists, as ever.
    }
    return true;
}

} // namespace PasswordGate
