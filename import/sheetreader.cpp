/*
 * Checks a punch export and hands it to the reader for its format. The first eight bytes decide
 * before the suffix, so a workbook under any name still reaches its reader; only files matching no
 * signature are told apart by suffix. The collecting overloads run the streaming one into a
 * SheetCollector and return its sheet.
 */
#include "import/sheetreader.h"
#include "store/errors.h"
#include "store/filecheck.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SheetReader {

SheetData read(const QString& path) { return read(path, SheetChoice::likeFile(path)); }

SheetData read(const QString& path, const SheetChoice& choice)
{
    SheetCollector collector;
    read(path, choice, collector);
    return std::move(collector.sheet);
}

void read(const QString& path, const SheetChoice& choice, RowSink& sink)
{
    // A problem FileCheck reports is refused before the file is looked for or opened.
    const QString blocked = FileCheck::problem(path);
    if (!blocked.isEmpty()) fail(path, blocked);
    if (!QFileInfo::exists(path)) fail(path, QStringLiteral("文件不存在"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("无法打开文件（%1）").arg(f.errorString()));
    // Eight bytes cover the longest signature tested; the file is closed again because each reader
    // opens the path itself.
    const QByteArray head = f.read(8);
    f.close();
    // A file starting with this signature goes to readXls whatever its suffix.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return readXls(path, choice, sink);
    // Excel 2.1 to 4.0 saved the record stream bare, starting with its BOF.
    if (head.size() >= 4 && head[0] == '\x09' && (head[1] == '\x00' || head[1] == '\x02' || head[1] == '\x04')
        && quint8(head[2]) <= 0x10 && head[3] == '\0')
        fail(path, QStringLiteral("是 Excel 4.0 或更早版本的工作簿，本程序不能读取（请在 Excel 中另存为 .xls 或 .xlsx 后再导入）"));
    // A file with this signature goes to readXlsx whatever its suffix.
    if (head.startsWith("PK\x03\x04")) return readXlsx(path, choice, sink);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A .dat is always read as a log; a .txt only when its content looks like one, and as CSV
    // otherwise.
    if (suffix == QLatin1String("dat") || (suffix == QLatin1String("txt") && looksLikeClockLog(path)))
        return readLog(path, choice, sink);
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) return readCsv(path, choice, sink);
    // fail throws, so no path reaches the end of the function without a reader.
    fail(path, QStringLiteral("不是电子表格文件（支持 .xls、.xlsx、.csv，和考勤机的 .dat、.txt 记录）"));
}

} // namespace SheetReader
