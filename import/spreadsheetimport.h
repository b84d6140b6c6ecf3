#pragma once
#include "import/columnmapping.h"
#include "import/punchrows.h"
#include "import/sheetchoiceneeded.h"
#include "store/workcheck.h"
#include <QString>
#include <functional>
#include <optional>

class Database;
class ProgressPanel;
class Session;

// "导入数据" once the file is chosen: reads the export's sheet into kqk, dates
// the rows without a marker, removes duplicate punch records and rows without
// an employee number. Writes its lines to a progress panel.
//
// Everything that touches kqk runs in one transaction: a failure leaves kqk as
// it was (and the lists as they were) and throws a TvError naming the fault.
namespace SpreadsheetImport {

struct Outcome {
    int read = 0;                // punches read from the sheet
    int skippedWithoutTime = 0;  // rows with an empty punch time
    int withoutNumber = 0;       // rows with a punch time but no number
    int damagedSkipped = 0;      // damaged lines of a clock's log, skipped
    QString layout;              // "按打卡记录表格式读取，第 1 行为标题"
    PunchRows::Columns columns = PunchRows::Columns::Recognised;
};

struct Options {
    QString sheetName;       // the sheet the user chose; empty: as the file is named
    bool skipDamaged = false; // a clock log's damaged lines: skipped, else refused (DamagedLines)
    // Columns set by hand; kept in the database for the next file with the
    // same titles once the import succeeds. Without them, a mapping kept
    // earlier for the sheet's titles wins over the layouts.
    std::optional<ColumnMapping> mapping;
    // Told the punches read every thousand, and asked then and between the
    // steps that write whether to stop: a stop ends the import with
    // WorkStopped, nothing written.
    WorkCheck check;
    qint64 expectedPunches = 0; // as a preview counted them: the end of the count; 0 unknown
};

// How the sheet was read, as the panel and the preview say it.
QString describeColumns(const PunchRows& rows, const QString& pickedSheet);
// The options' columns, or those kept in db (when given), on a collector.
void setUpCollector(PunchColumns::Collector& collector, const Options& options, Database* db);

// Several sheets, none named like the file: the only one whose rows read
// as punches under these options, or "" when no sheet or several do.
QString sheetWithPunches(const QString& path, const SheetChoiceNeeded& choice, const Options& options, Database* db);

// The sheet is the one named like the file, else the workbook's only sheet;
// a sheetName given is the one the user chose. Throws SheetChoiceNeeded when
// the workbook leaves the choice to the user.
Outcome run(Database& db, ProgressPanel& panel, const QString& path, const Options& options);
Outcome run(Database& db, ProgressPanel& panel, const QString& path, const QString& sheetName = QString());
// The same from a window: refused during an analysis; the session's lists are
// closed meanwhile and reopened afterwards (after a failure, if they were open).
Outcome run(Session& session, const QString& path, const Options& options);
Outcome run(Session& session, const QString& path, const QString& sheetName = QString());

} // namespace SpreadsheetImport
