/*
 * Supplies passwords to the Passwords layer for the command line. install registers a source
 * callback that answers once from TALLYVANE_PASSWORD or otherwise prompts on the controlling
 * terminal. newPassword takes a new password from TALLYVANE_NEW_PASSWORD or from two prompts that
 * must match. Both read the terminal through readSecret, which turns echo off while reading.
 */
#include "cli/passwordprompt.h"
#include "store/errors.h"
#include "store/passwords.h"
#include <QDir>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

// The controlling terminal, so that a password is asked even when stdin
// and stdout are redirected; none: nothing can be asked.
std::optional<QByteArray> readSecret(const QString& prompt)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const QByteArray p = prompt.toLocal8Bit();
    (void)!::write(fd, p.constData(), size_t(p.size()));
    termios saved{};
    // When tcgetattr fails the descriptor is no terminal, and the line is read with its settings
    // untouched.
    const bool terminal = ::tcgetattr(fd, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the newline, so the cursor moves on after Enter while the password
        // itself stays hidden.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSANOW, &quiet);
    }
    QByteArray line;
    char c = 0;
    bool ended = false;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n') {
            ended = true;
            break;
        }
        line += c;
    }
    if (terminal) ::tcsetattr(fd, TCSANOW, &saved);
    ::close(fd);
    // End of input with nothing read counts as no answer; a last line without a newline is still
    // returned.
    if (!ended && line.isEmpty()) return std::nullopt;
    // Drops the carriage return a terminal sending CR LF leaves behind.
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

} // namespace

namespace PasswordPrompt {

void install()
{
    Passwords::setSource([](const QString& shown, int attempt, bool wrongBefore) -> std::optional<QByteArray> {
        if (qEnvironmentVariableIsSet("TALLYVANE_PASSWORD")) {
            // The environment password is offered on the first attempt only, so a wrong one is not
            // handed back again.
            if (attempt > 1) return std::nullopt;
            return qgetenv("TALLYVANE_PASSWORD");
        }
        if (wrongBefore) std::fprintf(stderr, "密码错误 (wrong password)\n");
        return readSecret(QStringLiteral("数据库“%1”的密码：").arg(QDir::toNativeSeparators(shown)));
    });
}

QByteArray newPassword()
{
    QByteArray password;
    if (qEnvironmentVariableIsSet("TALLYVANE_NEW_PASSWORD")) {
        password = qgetenv("TALLYVANE_NEW_PASSWORD");
    } else {
        const auto first = readSecret(QStringLiteral("新密码："));
        if (!first)
            throw CommandRefused(QStringLiteral("需要新密码：请在终端中运行，或设置环境变量 TALLYVANE_NEW_PASSWORD。数据库未改变。"));
        if (first->isEmpty()) throw CommandRefused(QStringLiteral("新密码不能为空。数据库未改变。"));
        const auto again = readSecret(QStringLiteral("再输入一次新密码："));
        if (!again || *again != *first) throw CommandRefused(QStringLiteral("两次输入的新密码不一致。数据库未改变。"));
        password = *first;
    }
    // Also refuses a TALLYVANE_NEW_PASSWORD that is set but empty.
    if (password.isEmpty()) throw CommandRefused(QStringLiteral("新密码不能为空。数据库未改变。"));
    return password;
}

} // namespace PasswordPrompt
