/*
 * Registers the backup command. With no argument, Backup::writeToFolder chooses the file and its
 * returned path is printed. With one argument the backup is written to that file and the argument
 * is echoed.
 */
#include "store/database.h"
#include "cli/command.h"
#include "store/backup.h"

namespace {

class BackupCommand : public Command {
public:
    QString name() const override { return QStringLiteral("backup"); }
    QString usage() const override { return QStringLiteral("backup [FILE]"); }
    QString description() const override { return QStringLiteral("write a keyed backup (default: into backup/)"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (args.size() > 1) throw UsageError{QStringLiteral("backup takes at most one file")};
        Database& db = ctx.database();
        QString written;
        // Only the folder variant's returned name is used; for an explicit file the printed path
        // is the argument itself.
        if (args.isEmpty()) {
            written = Backup::writeToFolder(db);
        } else {
            Backup::writeToFile(db, args[0]);
            written = args[0];
        }
        ctx.out << "backup " << written << '\n';
        return 0;
    }
};

CommandRegistration<BackupCommand> reg;

} // namespace
