/*
 * Builds the refusal that lists every sheet with its row count through describe, and keeps the
 * path, the wanted name and the summaries so that the caller can offer the choice.
 */
#include "import/sheetchoiceneeded.h"
#include <QDir>
#include <QStringList>

namespace {

QString messageFor(const QString& path, const QString& wanted, const std::vector<SheetSummary>& sheets)
{
    QStringList listed;
    for (const SheetSummary& s : sheets) listed << SheetChoiceNeeded::describe(s);
    return QStringLiteral("无法导入“%1”：没有名为“%2”的工作表（工作簿中有：%3）")
        .arg(QDir::toNativeSeparators(path), wanted, listed.join(QStringLiteral("、")));
}

} // namespace

// The message is built from the arguments before the members are set, as the base class needs it.
SheetChoiceNeeded::SheetChoiceNeeded(const QString& path, const QString& wanted, std::vector<SheetSummary> sheets)
    : CommandRefused(messageFor(path, wanted, sheets)), m_path(path), m_wanted(wanted), m_sheets(std::move(sheets))
{
}

QString SheetChoiceNeeded::describe(const SheetSummary& sheet)
{
    return QStringLiteral("%1（%2 行）").arg(sheet.name).arg(sheet.rows);
}
