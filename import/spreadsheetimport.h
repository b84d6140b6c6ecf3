#pragma once
#include <QString>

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
};

struct Options {
    QString sheetName;       // the sheet the user chose; empty: as the file is named
    bool skipDamaged = false; // a clock log's damaged lines: skipped, else refused (DamagedLines)
};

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
