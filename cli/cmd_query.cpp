/*
 * Registers the query command. It searches the kqkend archive between two dates, optionally
 * narrowed by a name pattern and then a number pattern, and writes the resulting table as TSV.
 */
#include "store/database.h"
#include "cli/command.h"
#include "archive/archivequery.h"
#include "store/datetexts.h"
#include "store/tsvwriter.h"

namespace {

// Trims the text, accepts the short date format or ISO, and raises a usage error for anything
// else.
DateTime dateArgument(const QString& text)
{
    DateTime d;
    if (!DateTexts::tryParseDateOrIso(text.trimmed(), d))
        throw UsageError{QStringLiteral("not a date: %1 (use %2 or yyyy-MM-dd)").arg(text, DateTexts::shortDateFormat())};
    return d;
}

class QueryCommand : public Command {
public:
    QString name() const override { return QStringLiteral("query"); }
    QString usage() const override { return QStringLiteral("query FROM TO [NAME [NUMBER]]"); }
    QString description() const override { return QStringLiteral("search the archive kqkend, rows as TSV"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        // Both patterns are positional, so a NUMBER can only be given after a NAME.
        if (args.size() < 2 || args.size() > 4) throw UsageError{QStringLiteral("query takes two to four arguments")};
        ArchiveCriteria c;
        c.startDate = dateArgument(args[0]);
        c.endDate = dateArgument(args[1]);
        if (args.size() > 2) c.namePattern = args[2];
        if (args.size() > 3) c.numberPattern = args[3];
        ArchiveQuery q;
        q.run(ctx.database(), c);
        // The output is the query's data set as it stands after run.
        TsvWriter(ctx.out).writeTable(q.dataSet());
        return 0;
    }
};

CommandRegistration<QueryCommand> reg;

} // namespace
