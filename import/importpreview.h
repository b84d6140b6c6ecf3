#pragma once
#include "import/punchrows.h"
#include "import/sheetchoiceneeded.h"
#include "import/spreadsheetimport.h"
#include <functional>
#include <vector>

class Database;

// What an import of a file would do, read through the import's own code
// without writing anything: the sheet's first rows as the file holds them,
// the columns and layout it would read them by, how many rows and punches
// it would give, and the first rows it would refuse.
struct ImportPreview {
    static constexpr int ShownRows = 50, ShownPunches = 20, ShownProblems = 10;

    QString sheetName;
    std::vector<SheetSummary> sheets; // the workbook's sheets when it leaves a choice, else empty
    std::vector<SheetRow> firstRows;  // as the file holds them
    int columnCount = 0;              // of those rows
    PunchRows rows;                   // roles, title row, counts, problems; no punches
    std::vector<ImportedPunch> firstPunches;
    QString columnsText;              // "按打卡记录表格式读取，第 1 行为标题"
    QString refusal;                  // why the import would refuse the sheet; the counts are then 0
    bool stopped = false;             // the reading was stopped before the end
    bool skipDamaged = false;         // as the options ask: damaged log lines are passed over

    // What the import would do without refusing: punches, and no row it would refuse.
    bool importable() const
    {
        return refusal.isEmpty() && !stopped && rows.handedOver > 0 && rows.problemCount == 0 &&
               (rows.damaged == 0 || skipDamaged);
    }
};

namespace ImportPreviews {

// Reads the whole sheet the import would read (options.sheetName, else as the
// import picks it). db, when given, supplies the mappings kept from earlier
// imports. progress(rows) is told every few thousand rows; false stops the
// reading. Throws for a file that cannot be read at all (CommandRefused).
ImportPreview make(Database* db, const QString& path, const SpreadsheetImport::Options& options,
                   const std::function<bool(qint64 rows)>& progress = {});

} // namespace ImportPreviews
