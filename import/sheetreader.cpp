#include "import/sheetreader.h"
#include "store/errors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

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
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        fail(path, QStringLiteral("它是指向“%1”的链接，而那个文件不存在").arg(QDir::toNativeSeparators(info.symLinkTarget())));
    if (!info.exists()) fail(path, QStringLiteral("文件不存在"));
    if (info.isDir()) fail(path, QStringLiteral("它是一个文件夹，不是电子表格文件"));
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0) fail(path, QStringLiteral("没有读取它的权限"));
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
