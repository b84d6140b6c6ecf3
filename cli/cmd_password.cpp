/*
 * Registers the password command, which sets, changes or removes the database's own password.
 * Rekey::hold opens the file, and whether its password is empty decides which of the three actions
 * is allowed. The new password, or an empty one for remove, is passed with the held database to
 * Rekey::rekey. rekey returns the path of a backup taken before the change.
 */
#include "cli/command.h"
#include "cli/passwordprompt.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/rekey.h"
#include <QDir>

namespace {

class PasswordCommand : public Command {
public:
    QString name() const override { return QStringLiteral("password"); }
    QString usage() const override { return QStringLiteral("password set|change|remove"); }
    QString description() const override
    {
        return QStringLiteral("give the database a password of its own, change it, or return to the built-in key "
                              "(passwords from TALLYVANE_PASSWORD / TALLYVANE_NEW_PASSWORD or asked)");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (args.size() != 1 || !QStringList{"set", "change", "remove"}.contains(args[0]))
            throw UsageError{QStringLiteral("password takes one of set, change, remove")};
        const QString& what = args[0];
        // The current password is asked (and checked) by opening, before the new one.
        std::unique_ptr<Database> held = Rekey::hold(ctx.databasePath);
        // An empty password means the built-in key, so set is allowed only then, and change or
        // remove only otherwise.
        const bool own = !held->password().isEmpty();
        if (what == QLatin1String("set") && own)
            throw CommandRefused(QStringLiteral("数据库已经设置了密码：请用 password change 修改，或用 password remove 取消。"));
        if (what != QLatin1String("set") && !own)
            throw CommandRefused(QStringLiteral("数据库没有设置密码（使用内置密钥）：请用 password set 设置。"));
        // remove passes an empty key, which returns the file to the built-in key; set and change
        // obtain a new password from PasswordPrompt.
        const QByteArray next = what == QLatin1String("remove") ? QByteArray() : PasswordPrompt::newPassword();
        // The unique_ptr is moved, so ownership of the open database passes to rekey.
        const QString backup = Rekey::rekey(std::move(held), next);
        ctx.out << (what == QLatin1String("set")      ? "password set\n"
                    : what == QLatin1String("change") ? "password changed\n"
                                                      : "password removed: the file is keyed with the built-in key\n")
                << "backup of the file before " << QDir::toNativeSeparators(backup) << '\n';
        return 0;
    }
};

CommandRegistration<PasswordCommand> reg;

} // namespace
