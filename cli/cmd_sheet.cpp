/*
 * Registers the sheet command. It checks the month, reads option pairs, computes the MonthSheet
 * once and writes it as TSV to stdout or to the PDF and .xlsx files asked for, either or both.
 * needsGui is true because the PDF is painted with Qt Gui.
 */
#include "store/database.h"
#include "cli/command.h"
#include "reports/monthsheet.h"
#include "reports/monthsheetreport.h"
#include "reports/monthsheetxlsx.h"
#include <QRegularExpression>

namespace {

class SheetCommand : public Command {
public:
    QString name() const override { return QStringLiteral("sheet"); }
    QString usage() const override { return QStringLiteral("sheet YYYY-MM [--dept NAME] [--pdf FILE] [--xlsx FILE]"); }
    bool needsGui() const override { return true; }
    QString description() const override
    {
        return QStringLiteral("the monthly attendance sheet (考勤月报) as TSV, or as PDF and .xlsx");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (args.isEmpty()) throw UsageError{QStringLiteral("sheet needs a month YYYY-MM")};
        const auto m = QRegularExpression(QStringLiteral("^(\\d{4})-(\\d{1,2})$")).match(args[0]);
        // A non-matching argument gives month 0, so one range check covers both a bad shape and a
        // month such as 13; a one-digit month is accepted.
        const int month = m.hasMatch() ? m.captured(2).toInt() : 0;
        if (month < 1 || month > 12) throw UsageError{QStringLiteral("“%1” is no month YYYY-MM").arg(args[0])};
        QString dept, pdf, xlsx;
        // Options come in name and value pairs after the month; an option given last or with an
        // empty value is a usage error, and a repeated option keeps its last value.
        for (int i = 1; i < args.size(); i += 2) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) throw UsageError{args[i] + QStringLiteral(" needs a value")};
            if (args[i] == QLatin1String("--dept")) dept = args[i + 1];
            else if (args[i] == QLatin1String("--pdf")) pdf = args[i + 1];
            else if (args[i] == QLatin1String("--xlsx")) xlsx = args[i + 1];
            else throw UsageError{QStringLiteral("unknown option ") + args[i]};
        }
        const MonthSheet sheet = MonthSheet::compute(ctx.database(), m.captured(1).toInt(), month, dept);
        // With neither file asked for, the TSV goes to stdout; with either, stdout gets only the
        // file names, and the page count for the PDF.
        if (pdf.isEmpty() && xlsx.isEmpty()) {
            ctx.out << sheet.toTsv();
            return 0;
        }
        if (!pdf.isEmpty()) ctx.out << pdf << '\t' << MonthSheetReport::writePdf(pdf, sheet) << " pages\n";
        if (!xlsx.isEmpty()) {
            exportMonthSheetXlsx(xlsx, sheet);
            ctx.out << xlsx << '\n';
        }
        return 0;
    }
};

CommandRegistration<SheetCommand> reg;

} // namespace
