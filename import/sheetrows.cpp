/*
 * Holds the helpers the readers share: the refusal thrown for a file's fault, the sheet name an
 * import looks for, and the collection of rows into a SheetData. addRow drops empty rows and makes
 * the first row holding anything the title row; replay hands such a sheet back to a sink in the
 * same order a streaming reader would.
 */
#include "import/sheetreader.h"
#include "store/errors.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace SheetReader {

void fail(const QString& path, const QString& detail)
{
    throw CommandRefused(QStringLiteral("无法导入“%1”：%2").arg(QDir::toNativeSeparators(path), detail));
}

// Only the last extension is dropped: "a.b.xls" gives "a.b".
QString expectedSheetName(const QString& path) { return QFileInfo(path).completeBaseName(); }

bool isEmptyRow(const std::vector<SheetCell>& cells)
{
    for (const SheetCell& c : cells)
        if (!c.isEmpty()) return false;
    return true;
}

void addRow(SheetData& sheet, int number, std::vector<SheetCell>&& cells)
{
    // Blank rows above the titles are dropped here, so they never become the title row.
    if (isEmptyRow(cells)) return;
    if (sheet.titles.empty()) sheet.titles = std::move(cells);
    else sheet.rows.push_back({number, std::move(cells)});
}

void SheetCollector::begin(const QString& sheetName, bool date1904)
{
    sheet.sheetName = sheetName;
    sheet.date1904 = date1904;
}

void SheetCollector::row(int number, std::vector<SheetCell>&& cells) { addRow(sheet, number, std::move(cells)); }

void replay(SheetData&& sheet, RowSink& sink)
{
    sink.begin(sheet.sheetName, sheet.date1904);
    // A sheet with no title row gets begin and no rows.
    if (sheet.titles.empty()) return;
    // The title row's number is not kept; it stands above the first data row.
    sink.row(sheet.rows.empty() ? 1 : std::max(1, sheet.rows.front().number - 1), std::move(sheet.titles));
    // Data rows keep the numbers the reader gave them; with the first at 5, the titles go over as
    // row 4, and with no data rows as row 1.
    for (SheetRow& r : sheet.rows) sink.row(r.number, std::move(r.cells));
}

} // namespace SheetReader
