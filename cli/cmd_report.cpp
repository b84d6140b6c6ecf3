/*
 * Registers the report command, which recomputes the statistics from the session once. It writes
 * both reports to a PDF, both tables to an .xlsx file, or both, and prints each file written, with
 * the page count for the PDF.
 */
#include "session/session.h"
#include "cli/command.h"
#include "reports/attendancereport.h"
#include "reports/reportpdf.h"
#include "reports/statistics.h"
#include "reports/anomalyreport.h"
#include "reports/xlsxexport.h"

namespace {

class ReportCommand : public Command {
public:
    QString name() const override { return QStringLiteral("report"); }
    QString usage() const override { return QStringLiteral("report [--pdf FILE] [--xlsx FILE]"); }
    bool needsGui() const override { return true; }
    QString description() const override { return QStringLiteral("both reports as PDF, both tables as .xlsx"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        QString pdf, xlsx;
        // Arguments are read as option-file pairs, and a repeated option replaces the earlier
        // file.
        for (int i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) throw UsageError{args[i] + QStringLiteral(" needs a file")};
            if (args[i] == QLatin1String("--pdf")) pdf = args[i + 1];
            else if (args[i] == QLatin1String("--xlsx")) xlsx = args[i + 1];
            else throw UsageError{QStringLiteral("unknown option ") + args[i]};
        }
        // At least one output is required, and this is checked before any statistics are computed.
        if (pdf.isEmpty() && xlsx.isEmpty()) throw UsageError{QStringLiteral("report needs --pdf or --xlsx")};
        Statistics stats(ctx.session());
        // The statistics are recomputed once, and both outputs use the same anomaly totals and
        // attendance days.
        stats.recompute();
        if (!pdf.isEmpty()) {
            const AnomalyReport anomaly(stats.anomalyTotals());
            const AttendanceReport attendance(stats.attendanceDays());
            // Both reports go into one file in this order, and the page count printed is what
            // writeReportsPdf returns.
            const int pages = writeReportsPdf(pdf, {&anomaly, &attendance});
            ctx.out << pdf << '\t' << pages << " pages\n";
        }
        if (!xlsx.isEmpty()) {
            exportXlsx(xlsx, statisticsSheets(stats.anomalyTotals(), stats.attendanceDays()));
            ctx.out << xlsx << '\n';
        }
        return 0;
    }
};

CommandRegistration<ReportCommand> reg;

} // namespace
