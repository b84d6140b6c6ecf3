/*
 * Registers the import command. It parses its options into SpreadsheetImport::Options, then either
 * prints a preview or runs the import with progress on standard output. The preview uses the
 * database only if one exists. It prints the sheet, counts, problems and column roles, then either
 * the first punches or, when refused, a raw grid of the first rows, and finally turns the refusal
 * into a failed command. A real import turns a needed sheet choice or damaged lines into a refusal
 * that names the option to add.
 */
#include "store/database.h"
#include "cli/command.h"
#include "cli/stdoutpanel.h"
#include "import/damagedlines.h"
#include "import/importpreview.h"
#include "import/sheetchoiceneeded.h"
#include "import/spreadsheetimport.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/value.h"

namespace {

// Renders a cell for the raw grid: numbers through Value's storage text, date-times as ISO, empty
// cells as empty text, any other kind as its stored text.
QString cellText(const SheetCell& c)
{
    switch (c.kind) {
    case SheetCell::Kind::Number: return Value(c.number).toStorageText();
    case SheetCell::Kind::DateTime: return c.dateTime.toIso();
    case SheetCell::Kind::Empty: return QString();
    default: return c.text;
    }
}

// A value on one TSV line: tabs and line breaks become spaces.
QString field(QString text) { return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' '); }

void printPreview(QTextStream& out, const ImportPreview& p)
{
    out << "sheet\t" << field(p.sheetName) << '\n';
    if (p.refusal.isEmpty()) {
        out << "layout\t" << field(p.columnsText) << '\n';
        out << "title row\t" << p.rows.titleRow << '\n';
        out << "rows\t" << p.rows.dataRows << '\n';
        out << "punches\t" << p.rows.handedOver << '\n';
        // Rows without a time, rows without a number and damaged rows are added into one skipped
        // figure.
        out << "skipped\t" << p.rows.skippedWithoutTime + p.rows.withoutNumber + p.rows.damaged << '\n';
        out << "problems\t" << p.rows.problemCount << '\n';
        for (const QString& problem : p.rows.problems) out << "problem\t" << field(problem) << '\n';
    }
    out << '\n' << "column\ttitle\trole\n";
    // Runs to the larger of the file's column count and the known roles; e.g. 5 columns with 3
    // roles prints five lines, the last two with role None.
    const int columns = std::max(p.columnCount, int(p.rows.roles.size()));
    for (int c = 0; c < columns; ++c) {
        const ColumnRole role = size_t(c) < p.rows.roles.size() ? p.rows.roles[size_t(c)] : ColumnRole::None;
        out << c + 1 << '\t' << field(p.rows.titles.value(c)) << '\t' << ColumnRoles::caption(role) << '\n';
    }
    // A refused preview has no punches to show, so the function ends after the raw rows.
    if (!p.refusal.isEmpty()) {
        // What the file holds, so that the columns can be set by hand.
        out << '\n' << "row";
        for (int c = 0; c < p.columnCount; ++c) out << '\t' << c + 1;
        out << '\n';
        // At most 20 rows are printed whatever firstRows holds, and columns past a row's cells
        // print empty.
        for (size_t i = 0; i < p.firstRows.size() && i < 20; ++i) {
            out << p.firstRows[i].number;
            for (int c = 0; c < p.columnCount; ++c)
                out << '\t' << (size_t(c) < p.firstRows[i].cells.size() ? field(cellText(p.firstRows[i].cells[size_t(c)])) : QString());
            out << '\n';
        }
        return;
    }
    out << '\n' << "bm\txm\tygbh\tdksj\n";
    // A department or name the import did not determine prints as an empty field.
    for (const ImportedPunch& punch : p.firstPunches)
        out << field(punch.deptKnown ? punch.bm : QString()) << '\t' << field(punch.nameKnown ? punch.xm : QString()) << '\t'
            << field(punch.ygbh) << '\t' << punch.dksj.toIso() << '\n';
}

class ImportCommand : public Command {
public:
    QString name() const override { return QStringLiteral("import"); }
    QString usage() const override
    {
        return QStringLiteral("import [--sheet NAME] [--skip-bad] [--columns ROLE=COL,...] [--title-row N] [--preview] FILE");
    }
    QString description() const override
    {
        return QStringLiteral("import a punch export (.xls, .xlsx, .csv) or a clock's log (.dat, .txt); "
                              "--skip-bad imports a log whose damaged lines would refuse it; "
                              "--columns reads the columns as set (ROLE one of bm, xm, ygbh, dksj, date, time; "
                              "COL a title or a number from 1) and keeps them for files with the same titles; "
                              "--title-row N (from 1, 0 for none) names the title row; "
                              "--preview prints what would be imported, importing nothing");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        QStringList files;
        SpreadsheetImport::Options options;
        QString columns;
        std::optional<int> titleRow;
        bool preview = false;
        // Takes the next argument as the option's value and moves i past it; a missing or empty
        // value, e.g. --sheet last on the line, is a usage error.
        auto valueOf = [&](int& i, const char* what) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                throw UsageError{QStringLiteral("%1 needs %2").arg(args[i], QString::fromUtf8(what))};
            return args[++i];
        };
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (a == QLatin1String("--skip-bad")) options.skipDamaged = true;
            else if (a == QLatin1String("--preview")) preview = true;
            else if (a == QLatin1String("--sheet")) options.sheetName = valueOf(i, "a sheet name");
            else if (a == QLatin1String("--columns")) columns = valueOf(i, "ROLE=COL,... (e.g. ygbh=2,dksj=打卡时间)");
            else if (a == QLatin1String("--title-row")) {
                bool ok = false;
                const int n = valueOf(i, "a row number").toInt(&ok);
                // 0 is accepted, meaning no title row; negatives and non-numbers are refused.
                if (!ok || n < 0) throw UsageError{QStringLiteral("--title-row needs a row number from 1, or 0")};
                titleRow = n;
            } else files << a;
        }
        if (files.size() != 1) throw UsageError{QStringLiteral("import takes one file")};
        // The title row is only passed on through ColumnMapping::parse, so without --columns it
        // would have no effect.
        if (titleRow && columns.isEmpty()) throw UsageError{QStringLiteral("--title-row goes with --columns")};
        if (!columns.isEmpty()) options.mapping = ColumnMapping::parse(columns, titleRow);
        const QString& file = files.front();
        if (preview) {
            // A preview may run before any database exists, in which case make receives a null
            // pointer.
            Database* db = ctx.databaseIfExists();
            const ImportPreview p = ImportPreviews::make(db, file, options);
            printPreview(ctx.out, p);
            // The preview is printed first, so the grid stays visible even though the command then
            // fails.
            if (!p.refusal.isEmpty()) throw CommandRefused(p.refusal);
            return 0;
        }
        StdoutPanel panel(ctx.out);
        try {
            SpreadsheetImport::run(ctx.database(), panel, file, options);
        } catch (const SheetChoiceNeeded& e) {
            QString hint = QStringLiteral("。请用 --sheet 工作表名 指定要导入的工作表");
            // The first listed sheet is offered as an example, only when the file has any sheets.
            if (!e.sheets().empty()) hint += QStringLiteral("，例如 --sheet \"%1\"").arg(e.sheets().front().name);
            throw CommandRefused(e.message() + hint);
        } catch (const DamagedLines& e) {
            throw CommandRefused(e.message() + QStringLiteral("。要跳过这些行、导入其余记录，请加 --skip-bad"));
        }
        return 0;
    }
};

CommandRegistration<ImportCommand> reg;

} // namespace
