// The report a clock writes to a USB stick: a period line ("考勤日期：
// 2020-8-1～2020-8-31", "Att. Time: 2021-08-01 ~ 2021-08-31"), a row of day
// numbers, then for each employee an info row ("工号：" 1024 "姓名：" …) and a
// row whose cells hold each day's times. A period that runs into the next
// month numbers its days on: a day below the period's first is the next
// month's.
#include "import/layouts/layoutcells.h"
#include <QRegularExpression>
#include <map>

namespace {

using namespace LayoutCells;

QString rowText(const SheetRow& row)
{
    QStringList parts;
    for (const SheetCell& c : row.cells) parts << text(c).trimmed();
    return parts.join(u' ');
}

bool periodStart(const SheetRow& row, DateTime& start)
{
    static const QRegularExpression period(QStringLiteral(
        "(?:考勤日期|统计日期|Att\\.?\\s*Time)\\s*[:：]?\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})\\s*[~～至-]"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = period.match(rowText(row));
    if (!m.hasMatch()) return false;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    if (!DateTime::validDate(y, mo, d)) return false;
    start = DateTime::fromParts(y, mo, d);
    return true;
}

int dayNumber(const SheetCell& c)
{
    bool ok = false;
    const int n = c.kind == SheetCell::Kind::Number ? int(c.number) : text(c).trimmed().toInt(&ok);
    if (c.kind == SheetCell::Kind::Number) ok = c.number == double(n);
    return ok && n >= 1 && n <= 31 ? n : 0;
}

// Column -> day number, for a row of them (five at least, nothing else).
std::map<int, int> dayColumns(const SheetRow& row)
{
    std::map<int, int> out;
    for (size_t c = 0; c < row.cells.size(); ++c) {
        if (isBlank(row.cells[c])) continue;
        const int d = dayNumber(row.cells[c]);
        if (d == 0) return {};
        out[int(c)] = d;
    }
    return out.size() >= 5 ? out : std::map<int, int>();
}

// The field after a label: in the same cell after its colon, or in the next
// cell holding anything.
bool labelled(const SheetRow& row, const QRegularExpression& label, QString& value)
{
    for (size_t c = 0; c < row.cells.size(); ++c) {
        const QString t = text(row.cells[c]).trimmed();
        const QRegularExpressionMatch m = label.match(t);
        if (!m.hasMatch()) continue;
        value = t.mid(m.capturedLength()).trimmed();
        for (size_t n = c + 1; value.isEmpty() && n < row.cells.size(); ++n) {
            const QString next = number(row.cells[n]);
            if (next.isEmpty()) continue;
            // The next label, not a value.
            if (next.endsWith(u':') || next.endsWith(u'：')) break;
            value = next;
        }
        return true;
    }
    return false;
}

const QRegularExpression& numberLabel()
{
    static const QRegularExpression r(QStringLiteral("^(?:工号|考勤号码|登记号码|ID|AC-No\\.?)\\s*[:：]"), QRegularExpression::CaseInsensitiveOption);
    return r;
}

class ClockGrid : public SheetLayout {
public:
    explicit ClockGrid(const LayoutSheet& sheet) : m_sheet(sheet) {}

    QString name() const override { return QStringLiteral("考勤机报表"); }
    QString punchTimeTitle() const override { return QStringLiteral("打卡时间"); }
    // The number and name stand in each employee's info row; the day columns hold the times.
    std::vector<ColumnRole> roles() const override
    {
        std::vector<ColumnRole> r;
        for (const auto& [column, day] : m_days) {
            if (r.size() <= size_t(column)) r.resize(size_t(column) + 1, ColumnRole::None);
            r[size_t(column)] = ColumnRole::Time;
        }
        return r;
    }

    int recognise(const std::vector<SheetRow>& first) override
    {
        bool period = false;
        for (size_t i = 0; i < first.size(); ++i) {
            DateTime start;
            if (!period && periodStart(first[i], start)) {
                period = true;
                m_start = start;
                continue;
            }
            if (!period) continue;
            auto days = dayColumns(first[i]);
            if (!days.empty()) {
                m_days = std::move(days);
                continue;
            }
            QString n;
            if (!m_days.empty() && labelled(first[i], numberLabel(), n)) return int(i);
        }
        return -1;
    }

    void read(const SheetRow& row, LayoutOutput& out) override
    {
        QString n;
        if (labelled(row, numberLabel(), n)) {
            // The last one's row of times held nothing, so the reader left it out.
            if (m_timesNext && !m_person.ygbh.isEmpty()) out.withoutTime(row.number - 1);
            static const QRegularExpression nameLabel(QStringLiteral("^(?:姓名|Name)\\s*[:：]"), QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression deptLabel(QStringLiteral("^(?:部门|Dept\\.?|Department)\\s*[:：]"), QRegularExpression::CaseInsensitiveOption);
            m_person = ImportedPunch();
            m_person.ygbh = n;
            m_person.nameKnown = labelled(row, nameLabel, m_person.xm);
            m_person.deptKnown = labelled(row, deptLabel, m_person.bm);
            refuseLong(m_sheet, row.number, QStringLiteral("工号"), m_person.ygbh);
            refuseLong(m_sheet, row.number, QStringLiteral("姓名"), m_person.xm);
            refuseLong(m_sheet, row.number, QStringLiteral("部门"), m_person.bm);
            m_timesNext = true;
            return;
        }
        DateTime start;
        if (periodStart(row, start)) { // a page of its own
            m_start = start;
            m_timesNext = false;
            return;
        }
        auto days = dayColumns(row);
        if (!days.empty()) {
            m_days = std::move(days);
            m_timesNext = false;
            return;
        }
        if (!m_timesNext) return; // a note, a total
        m_timesNext = false;
        int punches = 0;
        for (const auto& [column, day] : m_days) {
            const SheetCell& c = at(row, column);
            if (isBlank(c) || saysNoPunch(c)) continue;
            std::vector<qint64> seconds;
            if (c.kind != SheetCell::Kind::Text || !timesInText(c.text, seconds))
                refuseValue(m_sheet, row.number, QStringLiteral("%1 日").arg(day), describe(c), QStringLiteral("时间"));
            const DateTime date = dateOf(day, row.number);
            for (qint64 s : seconds) {
                ++punches;
                if (m_person.ygbh.isEmpty()) continue;
                ImportedPunch p = m_person;
                p.dksj = date.addSeconds(s);
                out.punch(std::move(p));
            }
        }
        if (punches > 0 && m_person.ygbh.isEmpty()) out.withoutNumber(row.number);
        else if (punches == 0 && !m_person.ygbh.isEmpty()) out.withoutTime(row.number);
    }

private:
    DateTime dateOf(int day, int row) const
    {
        int y = m_start.year(), m = m_start.month();
        if (day < m_start.day() && ++m > 12) {
            m = 1;
            ++y;
        }
        if (!DateTime::validDate(y, m, day))
            refuseValue(m_sheet, row, QStringLiteral("%1 日").arg(day), QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(day),
                        QStringLiteral("日期"));
        return DateTime::fromParts(y, m, day);
    }

    LayoutSheet m_sheet;
    DateTime m_start;
    std::map<int, int> m_days;
    ImportedPunch m_person;
    bool m_timesNext = false;
};

} // namespace

std::unique_ptr<SheetLayout> clockGridLayout(const LayoutSheet& sheet) { return std::make_unique<ClockGrid>(sheet); }
