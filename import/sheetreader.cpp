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
    const QString blocked = FileCheck::problem(path);
    if (!blocked.isEmpty()) fail(path, blocked);
    if (!QFileInfo::exists(path)) fail(path, QStringLiteral("文件不存在"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("无法打开文件（%1）").arg(f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return replay(readXls(path, choice), sink);
    if (head.startsWith("PK\x03\x04")) return readXlsx(path, choice, sink);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) return readCsv(path, choice, sink);
    fail(path, QStringLiteral("不是电子表格文件（支持 .xls、.xlsx 和 .csv）"));
}

} // namespace SheetReader
