/*
 * Exports data sets as the sheets of an xlsx workbook through libxlsxwriter. It writes to a
 * temporary file next to the target and renames that file over the target only once the workbook
 * closes without error. Cell writes go through the writeXlsx helpers, which throw the internal
 * CellRefused; writeWorkbook turns that into a CommandRefused naming the 1-based row and column,
 * and closes the workbook before rethrowing any exception. exportXlsx counts the rows of all open
 * sheets first, so writeSheet can report progress across the whole workbook.
 */
#include "reports/xlsxexport.h"
#include "store/errors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <xlsxwriter.h>

namespace {

QString failure(const QString& path, const QString& reason)
{
    return QStringLiteral("无法导出Excel文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

// A cell the writer refused; writeWorkbook names the file.
struct CellRefused {
    unsigned row, col;
    lxw_error error;
};

void check(lxw_error err, unsigned row, unsigned col)
{
    if (err != LXW_NO_ERROR) throw CellRefused{row, col, err};
}

// A null leaves the cell unwritten, so it shows blank; integers and reals are written as numbers
// through toReal, and every other type as its text.
void writeCell(lxw_worksheet* ws, int row, int col, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: break;
    case Value::Type::Integer:
    case Value::Type::Real: writeXlsxNumber(ws, unsigned(row), unsigned(col), v.toReal()); break;
    default: writeXlsxString(ws, unsigned(row), unsigned(col), v.toText());
    }
}

void writeSheet(lxw_workbook* wb, lxw_format* titleFormat, const XlsxSheet& sheet, const QString& path, const WorkCheck& check,
                qint64& done, qint64 total)
{
    // libxlsxwriter returns null for a sheet name it rejects, such as a duplicate or one that is
    // too long.
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.toUtf8().constData());
    if (!ws) throw CommandRefused(failure(path, QStringLiteral("工作表名无效：") + sheet.name));
    std::vector<int> fields;
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
        // A 56-pixel grid column becomes 56 / 6 + 2 ≈ 11.3 characters wide.
        const GridColumn& col = sheet.columns[c];
        writeXlsxString(ws, 0, unsigned(c), col.title, titleFormat);
        // Grid pixels to spreadsheet character widths, roomy enough for CJK text.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), col.width / 6.0 + 2, nullptr);
        // A sheet with no data, or with closed data, gets only its title row, and -1 in fields.
        const int fi = sheet.data && sheet.data->isOpen() ? sheet.data->fieldIndex(col.field) : -1;
        if (sheet.data && sheet.data->isOpen() && fi < 0)
            throw CommandRefused(failure(path, QStringLiteral("缺少字段 ") + col.field));
        fields.push_back(fi);
    }
    if (!sheet.data || !sheet.data->isOpen()) return;
    // Data rows start at spreadsheet row 1, below the titles; done keeps counting across sheets.
    for (int r = 0; r < sheet.data->recordCount(); ++r, ++done) {
        // check sees the progress every 256 rows counted over the whole workbook, starting at 0;
        // with 600 rows in all it is called at 0, 256 and 512.
        if (done % 256 == 0) check.at(done, total, QStringLiteral("已停止导出，未写入文件。"));
        for (size_t c = 0; c < fields.size(); ++c) writeCell(ws, r + 1, int(c), sheet.data->valueAt(r, fields[c]));
    }
}

} // namespace

void writeXlsxString(lxw_worksheet* ws, unsigned row, unsigned col, const QString& text, lxw_format* format)
{
    check(worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), format), row, col);
}

void writeXlsxNumber(lxw_worksheet* ws, unsigned row, unsigned col, double value, lxw_format* format)
{
    check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), value, format), row, col);
}

void writeXlsxBlank(lxw_worksheet* ws, unsigned row, unsigned col, lxw_format* format)
{
    check(worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), format), row, col);
}

void writeWorkbook(const QString& path, const std::function<void(lxw_workbook*)>& fill)
{
    const QFileInfo target(path);
    // The temporary file lies in the target's directory so that the final rename stays within one
    // file system.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.xlsx-export-XXXXXX"));
    if (!tmp.open()) throw CommandRefused(failure(path, tmp.errorString()));
    // Only the name is used from here on; QTemporaryFile still removes a leftover file when tmp is
    // destroyed after a failure.
    tmp.close();
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());

    lxw_workbook* wb = workbook_new(tmpName.constData());
    if (!wb) throw CommandRefused(failure(path, QStringLiteral("无法创建工作簿")));
    try {
        fill(wb);
    } catch (const CellRefused& refused) {
        // The workbook is closed to free it, and its result is ignored because the refused cell is
        // reported instead.
        workbook_close(wb);
        throw CommandRefused(failure(path, QStringLiteral("第 %1 行第 %2 列的单元格无法写入（%3）")
                                               .arg(refused.row + 1)
                                               .arg(refused.col + 1)
                                               .arg(QString::fromUtf8(lxw_strerror(refused.error)))));
    } catch (...) {
        workbook_close(wb);
        throw;
    }
    // libxlsxwriter assembles and saves the file at close, so errors in saving show up here.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) throw CommandRefused(failure(path, QString::fromUtf8(lxw_strerror(err))));
    // It holds punch records: it keeps the temporary file's mode, the owner's alone.
    if (std::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw CommandRefused(failure(path, QString::fromLocal8Bit(std::strerror(errno))));
}

void exportXlsx(const QString& path, const std::vector<XlsxSheet>& sheets, const WorkCheck& check)
{
    writeWorkbook(path, [&](lxw_workbook* wb) {
        lxw_format* titleFormat = workbook_add_format(wb);
        format_set_bold(titleFormat);
        // Only open sheets count toward the total, matching the rows writeSheet actually writes.
        qint64 total = 0, done = 0;
        for (const XlsxSheet& s : sheets)
            if (s.data && s.data->isOpen()) total += s.data->recordCount();
        for (const XlsxSheet& s : sheets) writeSheet(wb, titleFormat, s, path, check, done, total);
    });
}
