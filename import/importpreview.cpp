#include "import/importpreview.h"
#include "import/sheetreader.h"
#include "store/errors.h"

namespace {

// Ends a reading the preview has seen enough of.
struct EnoughRead {};

// Keeps the first rows as the file holds them and hands every row on to the
// import's collector; once the collector refuses the sheet, the rows are
// still kept until the preview has its share.
class PreviewSink : public RowSink {
public:
    PreviewSink(ImportPreview& preview, PunchColumns::Collector& collector, const std::function<bool(qint64)>& progress)
        : m_preview(preview), m_collector(collector), m_progress(progress)
    {
    }
    void begin(const QString& sheetName, bool date1904) override
    {
        m_preview.sheetName = sheetName;
        m_collector.begin(sheetName, date1904);
    }
    void merged(std::vector<CellRange>&& ranges) override { m_collector.merged(std::move(ranges)); }
    void row(int number, std::vector<SheetCell>&& cells) override
    {
        if (m_preview.firstRows.size() < size_t(ImportPreview::ShownRows)) {
            m_preview.firstRows.push_back({number, cells});
            m_preview.columnCount = std::max(m_preview.columnCount, int(cells.size()));
        } else if (!m_preview.refusal.isEmpty()) {
            throw EnoughRead{};
        }
        if (++m_rows % 5000 == 0 && m_progress && !m_progress(m_rows)) {
            m_preview.stopped = true;
            throw EnoughRead{};
        }
        if (!m_preview.refusal.isEmpty()) return;
        try {
            m_collector.row(number, std::move(cells));
        } catch (const TvError& e) {
            m_preview.refusal = e.message();
        }
    }

private:
    ImportPreview& m_preview;
    PunchColumns::Collector& m_collector;
    const std::function<bool(qint64)>& m_progress;
    qint64 m_rows = 0;
};

// Stops a reader as soon as it has chosen its sheet: for listing the sheets.
class NoRows : public RowSink {
public:
    void begin(const QString&, bool) override { throw EnoughRead{}; }
    void row(int, std::vector<SheetCell>&&) override { throw EnoughRead{}; }
};

// Every visible sheet of a workbook that has several, whichever the import
// picks: asked under a name no sheet has, the reader lists them.
std::vector<SheetSummary> sheetsOf(const QString& path)
{
    NoRows none;
    try {
        SheetReader::read(path, SheetChoice{QStringLiteral("\x01"), false}, none);
    } catch (const SheetChoiceNeeded& several) {
        return several.sheets();
    } catch (const EnoughRead&) {
    }
    return {};
}

void readInto(ImportPreview& preview, Database* db, const QString& path, const SheetChoice& choice,
              const SpreadsheetImport::Options& options, const std::function<bool(qint64)>& progress)
{
    preview.firstRows.clear();
    preview.columnCount = 0;
    preview.firstPunches.clear();
    PunchColumns::Collector collector(path, [&](ImportedPunch&& p) {
        if (preview.firstPunches.size() < size_t(ImportPreview::ShownPunches)) preview.firstPunches.push_back(std::move(p));
    });
    SpreadsheetImport::setUpCollector(collector, options, db);
    collector.skipDamagedLines(true); // counted and shown, not a refusal here
    collector.collectProblems(ImportPreview::ShownProblems);
    PreviewSink sink(preview, collector, progress);
    try {
        SheetReader::read(path, choice, sink);
    } catch (const EnoughRead&) {
    }
    if (!preview.refusal.isEmpty() || preview.stopped) return;
    try {
        preview.rows = collector.finish();
    } catch (const TvError& e) {
        preview.refusal = e.message();
    }
}

} // namespace

ImportPreview ImportPreviews::make(Database* db, const QString& path, const SpreadsheetImport::Options& options,
                                   const std::function<bool(qint64)>& progress)
{
    ImportPreview preview;
    preview.skipDamaged = options.skipDamaged;
    const SheetChoice choice = options.sheetName.isEmpty() ? SheetChoice::likeFile(path) : SheetChoice::byUser(options.sheetName);
    QString picked;
    try {
        readInto(preview, db, path, choice, options, progress);
    } catch (const SheetChoiceNeeded& several) {
        preview.sheets = several.sheets();
        picked = SpreadsheetImport::sheetWithPunches(path, several, options, db);
        if (picked.isEmpty()) picked = several.sheets().empty() ? QString() : several.sheets().front().name;
        if (picked.isEmpty()) throw;
        readInto(preview, db, path, SheetChoice::byUser(picked), options, progress);
    }
    // A workbook whose sheet is named like the file may hold others the clerk wants instead.
    if (preview.sheets.empty() && !preview.stopped) {
        try {
            preview.sheets = sheetsOf(path);
        } catch (const TvError&) {
        }
    }
    if (preview.refusal.isEmpty() && !preview.stopped) {
        preview.columnsText = SpreadsheetImport::describeColumns(preview.rows, picked);
        if (preview.rows.handedOver == 0 && preview.rows.problemCount == 0)
            preview.refusal = QStringLiteral("工作表“%1”中没有可导入的打卡记录").arg(preview.sheetName);
    }
    return preview;
}
