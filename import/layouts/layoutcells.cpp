/*
 * Gives the sheet layouts their shared cell helpers: reading a cell as text, a number, a time or a
 * date-time, telling blank and no-punch cells, and refusing a sheet. Each refuse function throws a
 * ConversionError that names the file, the sheet, the row and the column title, so a layout that
 * calls one ends the whole import at that row. refuseLong throws only when the text is longer than
 * PunchColumns::MaxTextLength. at() lets layouts read past a row's end, or at column -1, without
 * checks of their own.
 */
#include "import/layouts/layoutcells.h"
#include "import/punchlayout.h"
#include "import/punchrows.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/value.h"
#include <QDir>
#include <QRegularExpression>

namespace LayoutCells {

const SheetCell& at(const SheetRow& row, int column)
{
    // One shared default cell answers for column -1 and for columns past the row's end.
    static const SheetCell none;
    return column >= 0 && column < int(row.cells.size()) ? row.cells[size_t(column)] : none;
}

QString text(const SheetCell& c)
{
    switch (c.kind) {
    case SheetCell::Kind::Empty:
    case SheetCell::Kind::Unresolved: return QString(QLatin1String(""));
    case SheetCell::Kind::Text:
    case SheetCell::Kind::Time: return c.text;
    // 213 stored as a number is the number "213", never "213.0".
    case SheetCell::Kind::Number: return Value(c.number).toStorageText();
    case SheetCell::Kind::DateTime: return DateTexts::formatDateTime(c.dateTime);
    }
    return QString();
}

QString number(const SheetCell& c) { return text(c).trimmed(); }

QString describe(const SheetCell& c)
{
    switch (c.kind) {
    case SheetCell::Kind::Number: return Value(c.number).toStorageText();
    // As the clerk sees it, not the fraction of a day an .xlsx stores.
    case SheetCell::Kind::Time: return c.dateTime.toIso().right(8);
    default: return c.text;
    }
}

// Text made only of whitespace counts as blank, so a cell holding a space is skipped like an empty
// one.
bool isBlank(const SheetCell& c) { return c.isEmpty() || (c.kind == SheetCell::Kind::Text && c.text.trimmed().isEmpty()); }

bool saysNoPunch(const SheetCell& c)
{
    if (c.kind != SheetCell::Kind::Text) return false;
    static const QStringList words{QStringLiteral("缺卡"), QStringLiteral("未打卡"), QStringLiteral("旷工"), QStringLiteral("-"),
                                   QStringLiteral("--"), QStringLiteral("无")};
    // The comparison is exact after trimming, so 未打卡 alone says no punch but 未打卡(病假) does not.
    return words.contains(c.text.trimmed());
}

QString title(const SheetCell& c) { return PunchLayout::titleOf(c); }

void takePerson(const LayoutSheet& s, const SheetRow& row, const PunchLayout& columns, ImportedPunch& p)
{
    // Name and department are known only when the layout found their columns; an unknown one stays
    // empty, so refuseLong lets it pass.
    p.deptKnown = columns.column[PunchLayout::Dept] >= 0;
    p.nameKnown = columns.column[PunchLayout::Name] >= 0;
    if (p.deptKnown) p.bm = text(at(row, columns.column[PunchLayout::Dept]));
    if (p.nameKnown) p.xm = text(at(row, columns.column[PunchLayout::Name]));
    refuseLong(s, row.number, columns.title[PunchLayout::Dept], p.bm);
    refuseLong(s, row.number, columns.title[PunchLayout::Name], p.xm);
    refuseLong(s, row.number, columns.title[PunchLayout::Number], p.ygbh);
}

void refuseUnresolved(const LayoutSheet& s, int row, const QString& title, const SheetCell& c)
{
    throw ConversionError(QStringLiteral("无法导入“%1”：工作表“%2”第 %3 行的“%4”是%5")
                              .arg(QDir::toNativeSeparators(s.path), s.sheetName)
                              .arg(row)
                              .arg(title, c.text));
}

void refuseLong(const LayoutSheet& s, int row, const QString& title, const QString& text)
{
    if (text.size() <= PunchColumns::MaxTextLength) return;
    throw ConversionError(QStringLiteral("无法导入“%1”：工作表“%2”第 %3 行的“%4”有 %5 个字符，该列最多 %6 个字符")
                              .arg(QDir::toNativeSeparators(s.path), s.sheetName)
                              .arg(row)
                              .arg(title)
                              .arg(text.size())
                              .arg(PunchColumns::MaxTextLength));
}

void refuseValue(const LayoutSheet& s, int row, const QString& title, const QString& value, const QString& wanted)
{
    throw ConversionError(QStringLiteral("无法导入“%1”：工作表“%2”第 %3 行的“%4”“%5”不是有效的%6")
                              .arg(QDir::toNativeSeparators(s.path), s.sheetName)
                              .arg(row)
                              .arg(title, value, wanted));
}

// Reads every H:MM or H:MM:SS in the text and allows only whitespace and , ， ; ； 、 between and
// around them. For example, "08:01\n19:50" gives 28860 and 71400, and "19:5019:51" gives 71400 and
// 71460 because nothing need stand between them, while "8:0l" fails. Times are appended as they
// are found, so after a failure secondsOfDay may already hold some of them.
bool timesInText(const QString& text, std::vector<qint64>& secondsOfDay)
{
    static const QRegularExpression time(QStringLiteral("(\\d{1,2}):(\\d{2})(?::(\\d{2}))?"));
    static const QRegularExpression between(QStringLiteral("^[\\s,，;；、]*$"));
    qsizetype at = 0;
    auto it = time.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
        if (!between.match(text.mid(at, m.capturedStart() - at)).hasMatch() || h > 23 || mi > 59 || s > 59) return false;
        secondsOfDay.push_back(h * 3600 + mi * 60 + s);
        at = m.capturedEnd();
    }
    return between.match(text.mid(at)).hasMatch();
}

// A date-time cell is taken as it is; a number counts only if isSerialDate accepts it and is then
// read with the workbook's 1904 flag; text goes through PunchColumns::parsePunchTime; any other
// kind fails.
bool wholeTime(const SheetCell& c, bool date1904, DateTime& out)
{
    if (c.kind == SheetCell::Kind::DateTime) {
        out = c.dateTime;
        return true;
    }
    if (c.kind == SheetCell::Kind::Number) {
        if (!isSerialDate(c.number)) return false;
        out = serialToDateTime(c.number, date1904);
        return true;
    }
    return c.kind == SheetCell::Kind::Text && PunchColumns::parsePunchTime(c.text, out);
}

} // namespace LayoutCells
