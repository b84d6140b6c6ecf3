/*
 * Builds the message for DamagedLines and hands it to the CommandRefused base. The object also
 * keeps the path, the listed line numbers and the full count so that callers can read them back.
 */
#include "import/damagedlines.h"
#include <QDir>
#include <QStringList>

namespace {

QString describe(const QString& path, const std::vector<int>& lines, int count)
{
    QStringList numbers;
    for (int l : lines) numbers << QString::number(l);
    // "等" is added only when the count exceeds the listed numbers. For example, a count of 14 with
    // 10 lines listed reads "第 3、7、… 行等".
    QString text = QStringLiteral("无法导入“%1”：有 %2 行记录已损坏（第 %3 行%4），文件没有导入")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(count)
                       .arg(numbers.join(QStringLiteral("、")), count > int(lines.size()) ? QStringLiteral("等") : QString());
    return text;
}

} // namespace

DamagedLines::DamagedLines(const QString& path, std::vector<int> lines, int count)
    : CommandRefused(describe(path, lines, count)), m_path(path), m_lines(std::move(lines)), m_count(count)
{
}
