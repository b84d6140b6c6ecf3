// Excel 97-2003 workbooks through FreeXL.
#include "import/biffscan.h"
#include "import/compoundfile.h"
#include "import/sheetchoiceneeded.h"
#include "import/sheetreader.h"
#include <QFile>
#include <QStringList>
#include <freexl.h>
#include <optional>

namespace {

struct XlsHandle {
    const void* h = nullptr;
    ~XlsHandle() { if (h) freexl_close(h); }
};

// FreeXL writes date cells as "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS".
SheetCell dateCell(const char* text)
{
    const QString t = QString::fromUtf8(text);
    if (auto d = DateTime::fromIso(t.size() == 10 ? t + QStringLiteral(" 00:00:00") : t)) return SheetCell::ofDateTime(*d);
    return SheetCell::ofText(t);
}

// FreeXL writes time cells as "HH:MM:SS". Every column but a time column
// reads them as that text, as before time columns were known.
SheetCell timeCell(const char* text)
{
    const QString t = QString::fromUtf8(text);
    const QStringList parts = t.split(u':');
    bool ok = parts.size() == 3;
    int fields[3] = {};
    for (int i = 0; ok && i < 3; ++i) fields[i] = parts[i].toInt(&ok);
    if (!ok) return SheetCell::ofText(t);
    return SheetCell::ofTime(fields[0] * 3600 + fields[1] * 60 + fields[2], t);
}

SheetCell readCell(const void* h, unsigned row, unsigned short col)
{
    FreeXL_CellValue v;
    if (freexl_get_cell_value(h, row, col, &v) != FREEXL_OK) return {};
    switch (v.type) {
    case FREEXL_CELL_INT: return SheetCell::ofNumber(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return SheetCell::ofNumber(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return SheetCell::ofText(QString::fromUtf8(v.value.text_value));
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: return dateCell(v.value.text_value);
    case FREEXL_CELL_TIME: return timeCell(v.value.text_value);
    default: return {};
    }
}

const QString& formulaCell()
{
    static const QString what = QStringLiteral(
        "公式，本程序读不到 Excel 97-2003 工作簿中公式的结果（请把公式转换为数值，或另存为 .xlsx 后再导入）");
    return what;
}

// The Workbook stream, for what FreeXL does not tell. A password-protected
// .xlsx is a compound file too, holding its package encrypted.
std::optional<QByteArray> workbookStream(const QString& path, bool& encryptedPackage)
{
    encryptedPackage = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto cf = CompoundFile::parse(f.readAll());
    if (!cf) return std::nullopt;
    encryptedPackage = cf->streamNames().contains(QStringLiteral("EncryptedPackage"), Qt::CaseInsensitive);
    return cf->stream(QStringLiteral("Workbook"));
}

// FreeXL's codes in the words a clerk can act on; the code stays for support.
QString openFailure(int rc)
{
    QString what;
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND: what = QStringLiteral("无法读取文件"); break;
    case FREEXL_INSUFFICIENT_MEMORY: what = QStringLiteral("内存不足"); break;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: what = QStringLiteral("文件中没有工作簿数据"); break;
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_UNSUPPORTED_CHARSET: what = QStringLiteral("本程序不支持它的版本或字符集"); break;
    default: what = QStringLiteral("文件已损坏或不完整"); break;
    }
    return QStringLiteral("不是可读的 Excel 97-2003 工作簿：%1（错误 %2）").arg(what).arg(rc);
}

void refuseProtected(const QString& path)
{
    SheetReader::fail(path, QStringLiteral("工作簿设有密码保护（请在 Excel 中取消密码后另存，再导入）"));
}

struct Worksheet {
    unsigned short index;
    QString name;
};

std::vector<Worksheet> worksheets(const void* h)
{
    unsigned count = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    std::vector<Worksheet> out;
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) == FREEXL_OK && name)
            out.push_back({static_cast<unsigned short>(i), QString::fromUtf8(name)});
    }
    return out;
}

bool selectSheet(const void* h, unsigned short index, unsigned& rows, unsigned short& cols)
{
    return freexl_select_active_worksheet(h, index) == FREEXL_OK && freexl_worksheet_dimensions(h, &rows, &cols) == FREEXL_OK;
}

// Rows holding anything: what the user recognises a sheet by.
int filledRows(const void* h, unsigned short index)
{
    unsigned rows = 0;
    unsigned short cols = 0;
    if (!selectSheet(h, index, rows, cols)) return 0;
    int filled = 0;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c)
            if (!readCell(h, r, c).isEmpty()) {
                ++filled;
                break;
            }
    return filled;
}

[[noreturn]] void askForSheet(const void* h, const QString& path, const std::vector<Worksheet>& sheets, const QString& wanted)
{
    std::vector<SheetSummary> summaries;
    for (const Worksheet& w : sheets) summaries.push_back({w.name, filledRows(h, w.index)});
    throw SheetChoiceNeeded(path, wanted, std::move(summaries));
}

} // namespace

namespace SheetReader {

SheetData readXlsHere(const QString& path, const SheetChoice& choice)
{
    // Before FreeXL: in an encrypted workbook even the sheet names are garbled;
    // an .xls saved with a password starts its globals with FILEPASS.
    bool encryptedPackage = false;
    const auto stream = workbookStream(path, encryptedPackage);
    if (encryptedPackage || (stream && BiffScan::of(*stream, QString()).passwordProtected)) refuseProtected(path);
    XlsHandle xls;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &xls.h);
    // The handle is closed even after a failed open: FreeXL keeps what it read.
    if (rc != FREEXL_OK) fail(path, openFailure(rc));
    const std::vector<Worksheet> sheets = worksheets(xls.h);
    QStringList names;
    for (const Worksheet& w : sheets) names << w.name;
    const int found = pickSheet(path, names, choice);
    if (found < 0) askForSheet(xls.h, path, sheets, choice.name);

    SheetData sheet;
    sheet.sheetName = names[found];
    unsigned mode = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_DATEMODE, &mode) == FREEXL_OK) sheet.date1904 = mode == FREEXL_BIFF_DATEMODE_1904;
    unsigned rows = 0;
    unsigned short cols = 0;
    if (!selectSheet(xls.h, sheets[found].index, rows, cols))
        fail(path, QStringLiteral("无法读取工作表“%1”").arg(sheet.sheetName));
    const BiffScan scan = stream ? BiffScan::of(*stream, sheet.sheetName) : BiffScan{};
    sheet.rows.reserve(rows);
    // Cells may each name one long shared string: a small file could make
    // gigabytes of text. No export holds near this much.
    constexpr qint64 MaxTextChars = 64 * 1024 * 1024;
    qint64 textChars = 0;
    for (unsigned r = 0; r < rows; ++r) {
        std::vector<SheetCell> cells(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            cells[c] = readCell(xls.h, r, c);
            textChars += cells[c].text.size();
            if (textChars > MaxTextChars)
                fail(path, QStringLiteral("工作表“%1”的文字超过 128 MB，不像考勤导出的文件（文件可能已损坏）").arg(sheet.sheetName));
            if (cells[c].isEmpty() && scan.formulaCells.contains(BiffScan::key(r, c)))
                cells[c] = SheetCell::ofUnresolved(formulaCell());
        }
        addRow(sheet, int(r) + 1, std::move(cells));
    }
    return sheet;
}

} // namespace SheetReader
