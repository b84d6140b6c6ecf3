// A clock's attendance log as text (.dat, or a .txt that reads like one):
// one punch a line, its fields separated by tabs. Files taken from a device
// may be damaged: lines cut short, runs of NUL bytes. Every line is handed
// on as it stands, NULs and all, for the format to tell good from damaged.
#include "import/sheetreader.h"
#include <QFile>
#include <QRegularExpression>

namespace SheetReader {

bool looksLikeClockLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4096);
    if (head.contains('\0')) return true;
    static const QRegularExpression line(QStringLiteral("^\\s*\\d+\\t\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"));
    for (const QByteArray& l : head.split('\n'))
        if (!l.trimmed().isEmpty()) return line.match(QString::fromLatin1(l)).hasMatch();
    return false;
}

void readLog(const QString& path, const SheetChoice& choice, RowSink& sink)
{
    const QString sheetName = expectedSheetName(path);
    pickSheet(path, {sheetName}, choice);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("无法打开文件（%1）").arg(f.errorString()));
    sink.begin(sheetName, false);
    // A log's line is some tens of bytes; a damaged one may be a long run of
    // NULs, but not this long.
    constexpr qint64 MaxLine = MaxCellChars * 4;
    for (int number = 1; !f.atEnd(); ++number) {
        QByteArray line = f.readLine(MaxLine + 2);
        if (f.error() != QFileDevice::NoError) fail(path, QStringLiteral("无法读取文件（%1）").arg(f.errorString()));
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        if (line.size() > MaxLine) fail(path, QStringLiteral("第 %1 行超过 %2 个字节，不像考勤机的记录").arg(number).arg(MaxLine));
        std::vector<SheetCell> cells;
        for (const QByteArray& field : line.split('\t')) cells.push_back(SheetCell::ofText(QString::fromUtf8(field)));
        if (!isEmptyRow(cells)) sink.row(number, std::move(cells));
    }
}

} // namespace SheetReader
