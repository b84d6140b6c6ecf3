#pragma once
#include "import/sheetchoice.h"
#include "import/sheetdata.h"
#include <QString>
#include <QStringList>

// Reads the sheet of a punch export: .xls, .xlsx, .csv or a clock's log
// (.dat, .txt), told apart by their content (text files by their name). The sheet is the one named like the file without
// its last extension, else the workbook's only sheet, or the one the user
// named. Throws CommandRefused naming the file and the fault, and
// SheetChoiceNeeded when several sheets leave the user to choose.
namespace SheetReader {

// Hands the rows to sink as they are read.
void read(const QString& path, const SheetChoice& choice, RowSink& sink);
// The whole sheet collected: for small files and tests.
SheetData read(const QString& path);
SheetData read(const QString& path, const SheetChoice& choice);
// The sheet name an import looks for: "a.b" for ".../a.b.xls".
QString expectedSheetName(const QString& path);

void readXls(const QString& path, const SheetChoice& choice, RowSink& sink);
// The Workbook stream of an .xls alone, as if path held it: for fuzzing.
void readBiffStream(const QString& path, const QByteArray& stream, const SheetChoice& choice, RowSink& sink);
void readXlsx(const QString& path, const SheetChoice& choice, RowSink& sink);
void readCsv(const QString& path, const SheetChoice& choice, RowSink& sink);
void readLog(const QString& path, const SheetChoice& choice, RowSink& sink);
// A text file that reads like a clock's log: NUL bytes, or a first line of
// a number, a tab and a date-time.
bool looksLikeClockLog(const QString& path);

// What a workbook may hold, as the spreadsheet programs define it; anything
// beyond is damage, not data.
constexpr int MaxColumns = 16384;   // XFD
constexpr int MaxRows = 1048576;
constexpr int MaxCellChars = 32767;

// Which of a workbook's sheets to read: its index in names, or -1 when
// there are several and none is named as chosen (the user has to choose).
// Throws CommandRefused when a sheet the user named is not there.
// Hidden sheets are read only when named.
int pickSheet(const QString& path, const QStringList& names, const SheetChoice& choice,
              const std::vector<bool>& hidden = {});

// Rows as the readers collect them: the first non-empty row holds the titles,
// wholly empty rows are dropped.
void addRow(SheetData& sheet, int number, std::vector<SheetCell>&& cells);
bool isEmptyRow(const std::vector<SheetCell>& cells);
// Collects what a reader hands over into a SheetData.
class SheetCollector : public RowSink {
public:
    void begin(const QString& sheetName, bool date1904) override;
    void row(int number, std::vector<SheetCell>&& cells) override;
    SheetData sheet;
};
// Hands a collected sheet to a sink, as a streaming reader would.
void replay(SheetData&& sheet, RowSink& sink);
// Throws CommandRefused: "无法导入“path”：detail".
[[noreturn]] void fail(const QString& path, const QString& detail);

} // namespace SheetReader
