/*
 * Registers the archive command. It takes no arguments, hands the database to Archive::moveOut,
 * and prints the archived and removed counts and the backup file that moveOut reports.
 */
#include "store/database.h"
#include "cli/command.h"
#include "archive/moveout.h"

namespace {

class ArchiveCommand : public Command {
public:
    QString name() const override { return QStringLiteral("archive"); }
    QString usage() const override { return QStringLiteral("archive"); }
    QString description() const override { return QStringLiteral("move every punch record of kqk into kqkend, after a backup"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        // Any argument is refused before ctx.database() is called.
        if (!args.isEmpty()) throw UsageError{QStringLiteral("archive takes no arguments")};
        const MoveOutResult r = Archive::moveOut(ctx.database());
        ctx.out << "archived " << r.archived << " records, removed " << r.removed << " rows from kqk\n"
                << "backup " << r.backupFile << '\n';
        return 0;
    }
};

CommandRegistration<ArchiveCommand> reg;

} // namespace
