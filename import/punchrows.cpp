/*
 * Turns a sheet's rows into punches. A reader hands a Collector the sheet's name, its merged
 * ranges and then its rows; finish returns what was gathered. Until a layout is found, rows are
 * held and each new row retries recognition: columns set by hand, else remembered column sets
 * matched on a title row, else the built-in formats in order. Once one accepts, the held rows
 * after its title row are read, and later rows go straight to it. The layout reports back through
 * State, which counts rows and keeps punches or hands them to a sink.
 */
#include "import/punchrows.h"
#include "import/punchtimes.h"
#include "import/punchlayout.h"
#include "import/sheetlayout.h"
#include "import/rememberedcolumns.h"
#include "import/damagedlines.h"
#include "import/sheetreader.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/value.h"
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <QStringList>

namespace PunchColumns {

// Each weekday mark becomes a space and simplified collapses the gap: "2019-10-08(周二) 08:20"
// becomes "2019-10-08 08:20".
QString withoutWeekday(const QString& text)
{
    // "2019/10/8 星期二 8:20", "2019-10-08(周二) 08:20", "Tue 2019-10-08 08:20"
    static const QRegularExpression weekday(QStringLiteral(
        "[(（]?\\s*(?:星期|礼拜|周)[一二三四五六日天][)）]?|\\b(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)[a-z]*\\.?,?"),
        QRegularExpression::CaseInsensitiveOption);
    QString t = text;
    t.replace(weekday, QStringLiteral(" "));
    return t.simplified();
}

namespace {

// DateTexts is tried first; the pattern then accepts year-first dates with -, / or . and an
// optional time after a space or T.
bool parseBarePunchTime(const QString& t, DateTime& out)
{
    if (DateTexts::tryParseDateTime(t, out)) return true;
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:(?:\\s+|T)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = iso.match(t);
    if (!m.hasMatch()) return false;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    // Missing time parts capture empty text, which toInt turns into 0, so "2019/10/8" gives
    // midnight.
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    // Out-of-range parts such as 2019-02-30 or 24:00 are refused rather than rolled over.
    if (!DateTime::validDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return false;
    out = DateTime::fromParts(y, mo, d, h, mi, s);
    return true;
}

} // namespace

bool parsePunchTime(const QString& text, DateTime& out)
{
    // Most texts have no weekday: they are not searched for one.
    const QString t = text.trimmed();
    if (parseBarePunchTime(t, out)) return true;
    const QString bare = withoutWeekday(t);
    // The weekday pass is retried only when it changed the text, so a text with no weekday is
    // parsed once.
    return bare != t && parseBarePunchTime(bare, out);
}

// Being the LayoutOutput, State receives every report a layout's read makes.
struct Collector::State : LayoutOutput {
    QString path, sheetName;
    bool date1904 = false;
    std::vector<SheetRow> first; // until a format recognises them
    std::unique_ptr<SheetLayout> layout;
    // Counts punches passed to the sink, since those are not kept in out.punches.
    qint64 handedOver = 0;
    PunchRows out;
    std::function<void(ImportedPunch&&)> sink;
    // Equal texts share one string: an export repeats each name and number
    // on every punch.
    QSet<QString> texts;

    // The set keeps the first instance of each text, and later equal texts are assigned from it,
    // so they share that string's data.
    void share(QString& text)
    {
        const auto it = texts.constFind(text);
        if (it != texts.cend()) text = *it;
        else texts.insert(text);
    }

    void punch(ImportedPunch&& p) override
    {
        // With a sink, punches are passed on as they come and their texts are not shared.
        if (sink) {
            ++handedOver;
            sink(std::move(p));
            return;
        }
        share(p.bm);
        share(p.xm);
        share(p.ygbh);
        out.punches.push_back(std::move(p));
    }
    void withoutNumber(int) override { ++out.withoutNumber; }
    void withoutTime(int) override { ++out.skippedWithoutTime; }
    void damaged(int row) override
    {
        // Only the first Listed row numbers are kept for the message, but every damaged row is
        // counted.
        if (int(damagedLines.size()) < DamagedLines::Listed) damagedLines.push_back(row);
        ++out.damaged;
    }
    std::vector<int> damagedLines;
    bool skipDamaged = false;

    // Merged cells by first row; those the rows have reached, with the value
    // of their first cell.
    std::vector<CellRange> merges;
    // Index of the next range in merges, which merged sorts by first row; it only moves forward,
    // so rows are expected in rising number order.
    size_t nextMerge = 0;
    std::vector<std::pair<CellRange, SheetCell>> spanning;

    void spread(int number, std::vector<SheetCell>& cells)
    {
        // Ranges that ended before this row stop spreading.
        std::erase_if(spanning, [&](const auto& s) { return s.first.lastRow < number; });
        for (; nextMerge < merges.size() && merges[nextMerge].firstRow <= number; ++nextMerge) {
            const CellRange& r = merges[nextMerge];
            if (r.lastRow < number) continue; // its first row held nothing
            const size_t c = size_t(r.firstColumn);
            // The value is taken only when the range starts on this row; a range whose first row
            // never arrived spreads an empty cell, that is nothing.
            spanning.push_back({r, r.firstRow == number && c < cells.size() ? cells[c] : SheetCell()});
        }
        for (const auto& [r, value] : spanning) {
            if (value.isEmpty()) continue;
            if (cells.size() <= size_t(r.lastColumn)) cells.resize(size_t(r.lastColumn) + 1);
            // Example: 研发部 merged over rows 3 to 5 and columns 1 to 2 fills column 2 of row 3 and
            // columns 1 and 2 of rows 4 and 5, but only where those cells are empty.
            for (int c = r.firstColumn; c <= r.lastColumn; ++c)
                if (cells[size_t(c)].isEmpty()) cells[size_t(c)] = value;
        }
    }

    std::optional<ColumnMapping> mapping;
    std::vector<RememberedColumns> remembered;
    int problemLimit = 0;

    LayoutSheet sheet() const { return {path, sheetName, date1904}; }
    // How many first rows wait for a layout: a title row set by hand may lie further down.
    int firstRowsLimit() const { return std::max(SheetLayout::FirstRows, mapping ? mapping->titleRow.value_or(0) : 0); }

    void readRow(const SheetRow& row)
    {
        ++out.dataRows;
        // With no limit, a ConversionError leaves read and ends the import; otherwise messages are
        // kept up to the limit and every problem is counted.
        if (problemLimit == 0) {
            layout->read(row, *this);
            return;
        }
        try {
            layout->read(row, *this);
        } catch (const ConversionError& e) {
            if (out.problems.size() < problemLimit) out.problems << e.message();
            ++out.problemCount;
        }
    }

    bool adopt(std::unique_ptr<SheetLayout> candidate, PunchRows::Columns how)
    {
        // recognise returns the number of rows before the data, 0 for data from the first row
        // without a title row, or -1 when the layout does not fit.
        const int data = candidate->recognise(first);
        if (data < 0) return false;
        layout = std::move(candidate);
        out.columns = how;
        out.layoutName = layout->name();
        // Example: a title row at first[2] numbered 3 gives data 3 and titleRow 3, and first[3]
        // onward are read at once.
        out.titleRow = layout->hasTitles() && data > 0 ? first[size_t(data) - 1].number : 0;
        if (data > 0) out.titles = titlesOfRow(first[size_t(data) - 1].cells);
        out.punchTimeTitle = layout->punchTimeTitle();
        out.roles = layout->roles();
        // first is moved out and cleared, and layout is now set, so row no longer calls recognise.
        std::vector<SheetRow> rows = std::move(first);
        first.clear();
        for (size_t i = size_t(data); i < rows.size(); ++i) readRow(rows[i]);
        return true;
    }

    // The columns set by hand alone; else a mapping kept for a title row
    // among the rows so far; else the formats in order: the first to
    // recognise the rows so far reads them.
    void recognise()
    {
        // A mapping is the only thing tried; if it fails, the formats are not consulted.
        if (mapping) {
            adopt(SheetLayouts::mapped(sheet(), *mapping, QStringLiteral("手工设置的列")), PunchRows::Columns::ByHand);
            return;
        }
        for (const SheetRow& r : first) {
            if (remembered.empty()) break;
            const QStringList titles = titlesOfRow(r.cells);
            // Each held row's titles must equal a remembered set exactly, and that row's number
            // becomes the title row.
            for (const RememberedColumns& kept : remembered)
                if (!titles.isEmpty() && titles == kept.titles &&
                    adopt(SheetLayouts::mapped(sheet(), ColumnMapping::ofRoles(kept.roles, r.number), QStringLiteral("记住的列设置")),
                          PunchRows::Columns::Remembered))
                    return;
        }
        // Fresh candidates are built on every call, and each sees all rows held so far.
        for (auto& candidate : SheetLayouts::all(sheet()))
            if (adopt(std::move(candidate), PunchRows::Columns::Recognised)) return;
    }

    // What the import looked for, as the first row lacks it.
    [[noreturn]] void noTitles() const
    {
        // With a mapping, the message is whatever that mapped layout reports as not recognised.
        if (mapping)
            SheetReader::fail(path, QStringLiteral("工作表“%1”的%2")
                                        .arg(sheetName, SheetLayouts::mapped(sheet(), *mapping, QString())->notRecognised()));
        // Otherwise the first held row, or an empty one, is reported with the columns find misses
        // in it.
        const PunchLayout firstRow = PunchLayout::find(first.empty() ? std::vector<SheetCell>() : first.front().cells);
        SheetReader::fail(path, QStringLiteral("工作表“%1”的第一行缺少列 %2")
                                    .arg(sheetName, firstRow.missingColumns().join(QStringLiteral("、"))));
    }
};

Collector::Collector(const QString& path) : d(std::make_unique<State>()) { d->path = path; }
Collector::Collector(const QString& path, std::function<void(ImportedPunch&&)> sink) : Collector(path)
{
    d->sink = std::move(sink);
}
Collector::~Collector() = default;

void Collector::begin(const QString& sheetName, bool date1904)
{
    d->sheetName = sheetName;
    d->date1904 = date1904;
}

// The stable sort by first row lets spread walk the ranges forward; ranges sharing a first row
// keep the reader's order.
void Collector::merged(std::vector<CellRange>&& ranges)
{
    d->merges = std::move(ranges);
    std::stable_sort(d->merges.begin(), d->merges.end(),
                     [](const CellRange& a, const CellRange& b) { return a.firstRow < b.firstRow; });
}

void Collector::row(int number, std::vector<SheetCell>&& cells)
{
    // Merged values are spread before any layout sees the row, including rows held for
    // recognition.
    if (!d->merges.empty()) d->spread(number, cells);
    if (d->layout) {
        d->readRow(SheetRow{number, std::move(cells)});
        return;
    }
    d->first.push_back({number, std::move(cells)});
    d->recognise();
    // Once the limit of held rows passes with no layout, the import ends with noTitles.
    if (!d->layout && int(d->first.size()) >= d->firstRowsLimit()) d->noTitles();
}

// skipDamaged is read only at finish; the mapping, remembered sets and problem limit are read per
// row, so they must be set before the rows they should govern.
void Collector::skipDamagedLines(bool skip) { d->skipDamaged = skip; }
void Collector::useMapping(const ColumnMapping& mapping) { d->mapping = mapping; }
void Collector::useRemembered(std::vector<RememberedColumns> remembered) { d->remembered = std::move(remembered); }
void Collector::collectProblems(int max) { d->problemLimit = max; }

PunchRows Collector::finish()
{
    // A sheet that gave no rows, or no recognised layout, ends here.
    if (!d->layout) d->noTitles();
    // Damaged lines end the import, unless skipping was asked for.
    if (d->out.damaged > 0 && !d->skipDamaged) throw DamagedLines(d->path, d->damagedLines, d->out.damaged);
    d->out.handedOver = d->handedOver;
    // out is moved out, so finish is meant to be called once.
    return std::move(d->out);
}

PunchRows read(const SheetData& sheet, const QString& path)
{
    Collector collector(path);
    // replay takes the data by rvalue, so a copy is passed and the caller's sheet is left intact.
    SheetData copy = sheet;
    SheetReader::replay(std::move(copy), collector);
    return collector.finish();
}

} // namespace PunchColumns
