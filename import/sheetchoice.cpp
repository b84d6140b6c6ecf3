/*
 * Picks the sheet by a case-insensitive name match, then, unless the user named the sheet, by
 * being the only visible one.
 */
#include "import/sheetchoice.h"
#include "import/sheetreader.h"

SheetChoice SheetChoice::likeFile(const QString& path) { return {SheetReader::expectedSheetName(path), false}; }

namespace SheetReader {

int pickSheet(const QString& path, const QStringList& names, const SheetChoice& choice, const std::vector<bool>& hidden)
{
    // An empty workbook is refused even when the sheet was not named by the user.
    if (names.isEmpty()) fail(path, QStringLiteral("没有名为“%1”的工作表（工作簿中没有工作表）").arg(choice.name));
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(choice.name, Qt::CaseInsensitive) == 0) return i;
    if (choice.namedByUser)
        fail(path, QStringLiteral("没有名为“%1”的工作表（工作簿中有：%2）").arg(choice.name, names.join(QStringLiteral("、"))));
    // A renamed export still holds the one sheet it was saved with.
    int visible = -1;
    for (int i = 0; i < names.size(); ++i) {
        // Sheets beyond the end of hidden count as visible.
        if (size_t(i) < hidden.size() && hidden[size_t(i)]) continue;
        // A second visible sheet means the user has to choose.
        if (visible >= 0) return -1;
        visible = i;
    }
    // Also -1 when every sheet is hidden.
    return visible;
}

} // namespace SheetReader
