// A row for each employee and day: a date column and several time columns
// (签到时间 / 签退时间, 上班 / 下班, 上班1 … 下班2, Check In / Check Out,
// 时间1 … 时间n). Each time in a time cell is a punch on the row's date; a
// cell may hold several, one a line, spaced, or run together ("19:5019:51").
#include "import/layouts/layoutcells.h"
#include "import/punchlayout.h"
#include "import/punchtimes.h"
#include <QRegularExpression>

namespace {

using namespace LayoutCells;

// The whole title must match, ignoring case: 上班, 上班2, 下班时间1 and Check-In qualify, while 时间 without
// a digit and titles with extra words do not.
bool isTimeTitle(const QString& t)
{
    static const QRegularExpression words(QStringLiteral(
        "^(签到时间|签退时间|签到|签退|上班\\d*|下班\\d*|上班时间\\d*|下班时间\\d*|时间\\d+|check[ -]?in|check[ -]?out)$"),
        QRegularExpression::CaseInsensitiveOption);
    return words.match(t).hasMatch();
}

// An exact comparison that ignores case, so a longer title such as 打卡日期时间 is not a date title.
bool isDateTitle(const QString& t)
{
    static const QStringList words{QStringLiteral("日期"), QStringLiteral("考勤日期"), QStringLiteral("打卡日期"),
                                   QStringLiteral("Date")};
    for (const QString& w : words)
        if (t.compare(w, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Gives one punch for every time found in any of the time columns, all on the date in the row's
// date column; number, name and department come from the columns PunchLayout finds.
class DayRows : public SheetLayout {
public:
    explicit DayRows(const LayoutSheet& sheet) : m_sheet(sheet) {}

    QString name() const override { return QStringLiteral("每人每日一行的考勤表"); }
    // An empty string when no time column is known, because value(-1) is out of range.
    QString punchTimeTitle() const override { return m_titles.value(m_times.empty() ? -1 : m_times.front()); }
    std::vector<ColumnRole> roles() const override
    {
        // Starts from the roles of the PunchLayout columns, then widens the list as needed so that
        // the date and time columns, which may lie past them, are marked too.
        std::vector<ColumnRole> r = ColumnRoles::ofLayout(m_columns);
        auto set = [&](int c, ColumnRole role) {
            if (r.size() <= size_t(c)) r.resize(size_t(c) + 1, ColumnRole::None);
            r[size_t(c)] = role;
        };
        set(m_date, ColumnRole::Date);
        for (int c : m_times) set(c, ColumnRole::Time);
        return r;
    }

    // Takes the first given row that has a number column, a date title and at least two time
    // titles, and returns the index of the row after it, where the data begins; returns -1 if no
    // row qualifies.
    int recognise(const std::vector<SheetRow>& first) override
    {
        for (size_t i = 0; i < first.size(); ++i) {
            const PunchLayout columns = PunchLayout::find(first[i].cells);
            if (columns.column[PunchLayout::Number] < 0) continue;
            int date = -1;
            std::vector<int> times;
            QStringList titles;
            for (size_t c = 0; c < first[i].cells.size(); ++c) {
                const QString t = title(first[i].cells[c]);
                titles << t;
                // Only the first date title counts, and a later one matches no time title either,
                // so it is left unread.
                if (date < 0 && isDateTitle(t)) date = int(c);
                else if (isTimeTitle(t)) times.push_back(int(c));
            }
            if (date < 0 || times.size() < 2) continue;
            m_columns = columns;
            m_date = date;
            m_times = times;
            m_titles = titles;
            return int(i) + 1;
        }
        return -1;
    }

    // Gathers the times before it looks at the date, so a row with no time, or a row without a
    // number, is only reported and never refused for a bad or empty date.
    void read(const SheetRow& row, LayoutOutput& out) override
    {
        ImportedPunch base;
        base.ygbh = number(at(row, m_columns.column[PunchLayout::Number]));
        std::vector<qint64> seconds;
        for (int c : m_times) timesIn(row, c, seconds);
        if (seconds.empty()) {
            if (!base.ygbh.isEmpty()) out.withoutTime(row.number);
            return;
        }
        if (base.ygbh.isEmpty()) {
            out.withoutNumber(row.number);
            return;
        }
        const SheetCell& dateCell = at(row, m_date);
        DateTime day;
        if (!PunchTimes::dateOf(dateCell, m_sheet.date1904, day))
            refuseValue(m_sheet, row.number, m_titles.value(m_date), describe(dateCell), QStringLiteral("日期"));
        takePerson(m_sheet, row, m_columns, base);
        for (qint64 s : seconds) {
            ImportedPunch p = base;
            p.dksj = day.addSeconds(s);
            out.punch(std::move(p));
        }
    }

private:
    // Appends to out, so times from the earlier columns of the row are kept.
    void timesIn(const SheetRow& row, int column, std::vector<qint64>& out) const
    {
        const SheetCell& c = at(row, column);
        if (isBlank(c) || saysNoPunch(c)) return;
        if (c.kind == SheetCell::Kind::Unresolved) refuseUnresolved(m_sheet, row.number, m_titles.value(column), c);
        if (c.kind != SheetCell::Kind::Text) {
            qint64 s = 0;
            if (!PunchTimes::timeOfDayOf(c, s)) refuseValue(m_sheet, row.number, m_titles.value(column), describe(c), QStringLiteral("时间"));
            // A number or date-time cell holds exactly one time, while text may hold several.
            out.push_back(s);
            return;
        }
        // Text that holds anything besides times and separators refuses the whole import at this
        // row.
        if (!timesInText(c.text, out)) refuseValue(m_sheet, row.number, m_titles.value(column), c.text, QStringLiteral("时间"));
    }

    LayoutSheet m_sheet;
    PunchLayout m_columns;
    int m_date = -1;
    std::vector<int> m_times;
    QStringList m_titles;
};

} // namespace

std::unique_ptr<SheetLayout> dayRowsLayout(const LayoutSheet& sheet) { return std::make_unique<DayRows>(sheet); }
