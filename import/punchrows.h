#pragma once
#include "import/columnmapping.h"
#include "import/sheetdata.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// A data row of an export as kqk takes it: department, name, number, time.
struct ImportedPunch {
    QString bm, xm, ygbh;
    DateTime dksj;
    // False where the export has no such column: the import takes them from
    // the number's latest record.
    bool deptKnown = true, nameKnown = true;
};

struct PunchRows {
    std::vector<ImportedPunch> punches; // empty when a sink took them
    qint64 handedOver = 0;              // punches given to the sink
    int skippedWithoutTime = 0; // rows whose punch time is empty
    int withoutNumber = 0;      // rows with a punch time but no number
    int damaged = 0;            // damaged lines of a clock's log, skipped
    QString punchTimeTitle;     // the title of that column: "日期时间", "时间"...
    QString layoutName;         // the format read: "打卡记录表"
    int titleRow = 0;           // its title row, 1-based; 0 for a format without one
    QStringList titles;         // that row's texts
    std::vector<ColumnRole> roles; // what each column was read as
    enum class Columns { Recognised, ByHand, Remembered };
    Columns columns = Columns::Recognised;
    qint64 dataRows = 0;        // rows below the title row handed to the layout
    QStringList problems;       // the first rows refused, when problems are collected
    qint64 problemCount = 0;
};

struct RememberedColumns;

namespace PunchColumns {

// The longest text bm, xm and ygbh hold (VARCHAR(50)).
constexpr int MaxTextLength = 50;

// Turns rows into punches as a reader hands them over: offers the first rows
// to each format the import knows (SheetLayouts), then lets the one that
// recognised them convert each data row. Throws as read() does,
// from row() as soon as a row is refused.
class Collector : public RowSink {
public:
    explicit Collector(const QString& path);
    // Each punch is handed to sink as it is read rather than kept in the
    // result, so that a sheet of any size takes no more memory than a row.
    Collector(const QString& path, std::function<void(ImportedPunch&&)> sink);
    ~Collector() override;
    void begin(const QString& sheetName, bool date1904) override;
    // A value given once in merged cells stands for every cell they span.
    void merged(std::vector<CellRange>&& ranges) override;
    void row(int number, std::vector<SheetCell>&& cells) override;
    // A clock's log with damaged lines is refused (DamagedLines, from
    // finish) unless they are to be skipped.
    void skipDamagedLines(bool skip);
    // The columns set by hand: no other layout is tried.
    void useMapping(const ColumnMapping& mapping);
    // Mappings kept from earlier imports, tried before the layouts: a row
    // whose titles are a mapping's is its title row.
    void useRemembered(std::vector<RememberedColumns> remembered);
    // A row whose value cannot be read is counted and passed over, the
    // first max of them described, instead of ending the reading (the preview).
    void collectProblems(int max);
    // Once the reader is done; throws when no title row was found.
    PunchRows finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

// Finds the four columns by title (PunchLayout) and converts every data row,
// joining the date and the time where they stand in two columns. Throws
// CommandRefused for a missing column, ConversionError for a punch time that
// is no date-time; both name the file, the sheet and the column or row.
PunchRows read(const SheetData& sheet, const QString& path);

// A punch time written as text: the locale's date format or yyyy-M-d (also
// with "/"), each optionally followed by H:mm or H:mm:ss.
// A weekday written beside it ("星期二", "周二", "Tue") is passed over.
bool parsePunchTime(const QString& text, DateTime& out);
QString withoutWeekday(const QString& text);

} // namespace PunchColumns
