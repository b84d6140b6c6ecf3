/*
 * Registers the restore command, which hands the database path and the one backup file to
 * Restore::replaceWith, then prints the restored file and, when one was kept, where the replaced
 * file was copied.
 */
#include "cli/command.h"
#include "store/restore.h"

namespace {

class RestoreCommand : public Command {
public:
    QString name() const override { return QStringLiteral("restore"); }
    QString usage() const override { return QStringLiteral("restore FILE"); }
    QString description() const override
    {
        return QStringLiteral("replace the database with a backup (the replaced file is backed up)");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (args.size() != 1) throw UsageError{QStringLiteral("restore takes one backup file")};
        const QString kept = Restore::replaceWith(ctx.databasePath, args[0]);
        ctx.out << "restored " << args[0] << '\n';
        // An empty return means no copy was kept, so this second line is left out.
        if (!kept.isEmpty()) ctx.out << "backup of the replaced file " << kept << '\n';
        return 0;
    }
};

CommandRegistration<RestoreCommand> reg;

} // namespace
