/*
 * Registers the stats command, which recomputes the statistics on the session the windows also use
 * and prints two tables, anomaly totals then attendance days, each under its own name line.
 */
#include "session/session.h"
#include "cli/command.h"
#include "reports/statistics.h"
#include "store/tsvwriter.h"

namespace {

// A name line before each table lets two TSV tables share one stream and be told apart.
void writeTsv(QTextStream& out, const QString& header, const DataSet& ds)
{
    out << header << '\n';
    TsvWriter(out).writeTable(ds);
}

class StatsCommand : public Command {
public:
    QString name() const override { return QStringLiteral("stats"); }
    QString usage() const override { return QStringLiteral("stats"); }
    QString description() const override { return QStringLiteral("anomaly totals and attendance days as TSV"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (!args.isEmpty()) throw UsageError{QStringLiteral("stats takes no arguments")};
        Statistics stats(ctx.session());
        stats.recompute();
        writeTsv(ctx.out, QStringLiteral("q_tj1"), stats.anomalyTotals());
        writeTsv(ctx.out, QStringLiteral("q_tj2"), stats.attendanceDays());
        return 0;
    }
};

CommandRegistration<StatsCommand> reg;

} // namespace
