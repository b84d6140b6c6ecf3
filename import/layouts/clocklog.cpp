// A clock's attendance log: no titles, one punch a line: the number (perhaps
// padded with spaces), a tab, the date-time as YYYY-MM-DD HH:MM:SS, then
// status fields. A line that is not that (cut short, NUL bytes) is damaged.
#include "import/layouts/layoutcells.h"
#include <QRegularExpression>

namespace {

using namespace LayoutCells;

bool parseLine(const SheetRow& row, QString& number, DateTime& when)
{
    if (row.cells.size() < 2) return false;
    const QString& n = row.cells[0].text;
    const QString& t = row.cells[1].text;
    if (n.contains(QChar(0)) || t.contains(QChar(0))) return false;
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,20})\\s*$"));
    static const QRegularExpression stamp(QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch nm = digits.match(n), tm = stamp.match(t);
    if (!nm.hasMatch() || !tm.hasMatch()) return false;
    const int y = tm.captured(1).toInt(), mo = tm.captured(2).toInt(), d = tm.captured(3).toInt();
    const int h = tm.captured(4).toInt(), mi = tm.captured(5).toInt(), s = tm.captured(6).toInt();
    if (!DateTime::validDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return false;
    number = nm.captured(1);
    when = DateTime::fromParts(y, mo, d, h, mi, s);
    return true;
}

// What a broken line of a log holds: digits, separators, NULs; never words.
bool couldBeBrokenLine(const SheetRow& row)
{
    static const QRegularExpression logChars(QStringLiteral("^[\\d\\s:\\-\\x{0}]*$"));
    for (const SheetCell& c : row.cells)
        if (!logChars.match(c.text).hasMatch()) return false;
    return true;
}

class ClockLog : public SheetLayout {
public:
    explicit ClockLog(const LayoutSheet& sheet) : m_sheet(sheet) {}

    QString name() const override { return QStringLiteral("考勤机记录"); }
    QString punchTimeTitle() const override { return QStringLiteral("日期时间"); }
    bool hasTitles() const override { return false; }
    std::vector<ColumnRole> roles() const override { return {ColumnRole::Number, ColumnRole::DateTime}; }

    int recognise(const std::vector<SheetRow>& first) override
    {
        for (const SheetRow& row : first) {
            QString n;
            DateTime t;
            if (parseLine(row, n, t)) return 0;
            if (!couldBeBrokenLine(row)) return -1;
        }
        return -1;
    }

    void read(const SheetRow& row, LayoutOutput& out) override
    {
        ImportedPunch p;
        if (!parseLine(row, p.ygbh, p.dksj)) {
            out.damaged(row.number);
            return;
        }
        p.deptKnown = p.nameKnown = false;
        out.punch(std::move(p));
    }

private:
    LayoutSheet m_sheet;
};

} // namespace

std::unique_ptr<SheetLayout> clockLogLayout(const LayoutSheet& sheet) { return std::make_unique<ClockLog>(sheet); }
