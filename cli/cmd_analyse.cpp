/*
 * Registers the analyse command. It runs the analysis engine either over everything or over each
 * given employee number in turn. Progress goes to standard output, or to a panel that drops it.
 * Before and after the run it counts the kqk rows with js = 0. With --quiet it prints one summary
 * line from the engine's per-run counts, the drop in that count and the elapsed time.
 */
#include "analysis/analysisengine.h"
#include "cli/command.h"
#include "cli/panelscope.h"
#include "cli/stdoutpanel.h"
#include <QElapsedTimer>

namespace {

// --quiet: the progress lines go nowhere.
class SilentPanel : public ProgressPanel {
public:
    // Both overrides discard their text, so with --quiet the engine's progress never reaches the
    // output.
    void addLine(const QString&) override {}
    void progress(const QString&) override {}
};

class AnalyseCommand : public Command {
public:
    QString name() const override { return QStringLiteral("analyse"); }
    QString usage() const override { return QStringLiteral("analyse YGBH... | --all [--quiet]"); }
    QString description() const override
    {
        return QStringLiteral("analyse employees' punches (--quiet: only errors and a summary line)");
    }
    int execute(CliContext& ctx, const QStringList& given) override
    {
        QStringList args = given;
        // removeAll strips every occurrence, so --quiet may stand anywhere and more than once;
        // what is left must be numbers or a lone --all.
        const bool quiet = args.removeAll(QStringLiteral("--quiet")) > 0;
        if (args.isEmpty()) throw UsageError{QStringLiteral("analyse needs employee numbers or --all")};
        if (args.contains(QStringLiteral("--all")) && args.size() > 1)
            throw UsageError{QStringLiteral("analyse takes employee numbers or --all, not both")};
        Session& s = ctx.session();
        StdoutPanel lines(ctx.out);
        SilentPanel silent;
        // Both panels are built before the scope, so whichever one is chosen outlives it.
        PanelScope scope(s, quiet ? static_cast<ProgressPanel&>(silent) : static_cast<ProgressPanel&>(lines));
        QElapsedTimer clock;
        clock.start();
        const QString waiting = QStringLiteral("select count(*) from kqk where js = 0");
        // This is the count of rows with js = 0 before the run. The quiet summary reports the drop
        // as punches, e.g. 120 before and 15 after gives 105.
        const qint64 before = s.db().scalar(waiting).toInt();
        s.openOnShow();
        AnalysisEngine engine(s);
        qint64 employees = 0, days = 0;
        // lastRun holds only the latest call, so the totals are added after each call rather than
        // once at the end.
        const auto counted = [&] {
            employees += engine.lastRun().employees;
            days += engine.lastRun().days;
        };
        // Only a single "--all" reaches this test, since --all mixed with numbers was refused
        // above.
        if (args == QStringList{QStringLiteral("--all")}) {
            engine.analyseAll();
            counted();
        } else {
            for (const QString& ygbh : args) {
                engine.analyseEmployee(ygbh);
                counted();
            }
        }
        if (quiet) {
            const qint64 punches = before - s.db().scalar(waiting).toInt();
            ctx.out << "analysed " << employees << " employees, " << days << " days, " << punches << " punches in "
                    << QString::number(clock.elapsed() / 1000.0, 'f', 2) << " s\n";
        }
        return 0;
    }
};

CommandRegistration<AnalyseCommand> reg;

} // namespace
