/*
 * Finds the punch columns in a title row by matching its cell texts, with case ignored, against
 * fixed word lists. It also builds the message naming what an unusable row lacks. Department, name
 * and number each take the column of the first listed word the row holds. The punch time prefers
 * its own title, then a date-and-time pair, then any other single word.
 */
#include "import/punchlayout.h"
#include "store/value.h"
#include <iterator>

namespace {

// In order of precedence: the first word the row holds names the column.
// Titles are compared with case ignored, for the English exports.
const char* const DeptWords[] = {"部门", "部门名称", "Department", "Dept.", "Dept"};
const char* const NameWords[] = {"姓名", "名字", "员工姓名", "Name"};
const char* const NumberWords[] = {"登记号码", "工号", "考勤号码", "人员编号", "员工编号", "编号",
                                   "AC-No.", "AC-No", "No.", "User ID", "Emp No.", "ID"};
// A cloud report's schedule (考勤时间, 应打卡时间) is never a punch time.
const char* const PunchTimeWords[] = {"日期时间", "实际打卡时间", "打卡时间", "签到时间", "刷卡时间", "出勤时间",
                                      "Date/Time", "Date Time", "DateTime", "Check Time", "Time"};
// Date and time in two columns; "打卡时间" beside "打卡日期" is a time of day.
const char* const DateAndTimeWords[][2] = {{"打卡日期", "打卡时间"}, {"刷卡日期", "刷卡时间"}, {"日期", "时间"},
                                           {"考勤日期", "实际打卡时间"}, {"日期", "实际打卡时间"},
                                           {"考勤日期", "打卡时间"}, {"Date", "Time"}};

// A word list as a pointer and a count, so lists of different lengths share one type.
struct Words {
    const char* const* first;
    size_t count;
};

template <size_t N>
Words words(const char* const (&w)[N]) { return {w, N}; }

// PunchTime, and any other index, gets the single punch-time words; find searches the
// date-and-time pairs separately.
Words wordsOf(int column)
{
    switch (column) {
    case PunchLayout::Dept: return words(DeptWords);
    case PunchLayout::Name: return words(NameWords);
    case PunchLayout::Number: return words(NumberWords);
    default: return words(PunchTimeWords);
    }
}

class TitleRow {
public:
    explicit TitleRow(const std::vector<SheetCell>& cells)
    {
        for (const SheetCell& c : cells) m_titles << PunchLayout::titleOf(c);
    }
    // When a row repeats a title, the leftmost column with it wins.
    int columnOf(const char* word) const
    {
        const QString w = QString::fromUtf8(word);
        for (int i = 0; i < m_titles.size(); ++i)
            if (m_titles[i].compare(w, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    const QString& title(int column) const { return m_titles[column]; }

private:
    QStringList m_titles;
};

QString quoted(const char* word) { return QStringLiteral("“%1”").arg(QString::fromUtf8(word)); }

} // namespace

QString PunchLayout::titleOf(const SheetCell& c)
{
    switch (c.kind) {
    case SheetCell::Kind::Text:
    case SheetCell::Kind::Time: return c.text.trimmed();
    // A numeric title is written as Value's storage text, so a row of numbers still yields titles
    // that can be compared.
    case SheetCell::Kind::Number: return Value(c.number).toStorageText();
    default: return QString();
    }
}

bool PunchLayout::usable() const { return column[Number] >= 0 && column[PunchTime] >= 0; }

PunchLayout PunchLayout::find(const std::vector<SheetCell>& titles)
{
    const TitleRow row(titles);
    PunchLayout layout;
    const auto take = [&](int k, const char* word) {
        const int c = row.columnOf(word);
        if (c >= 0) {
            layout.column[k] = c;
            layout.title[k] = row.title(c);
        }
        return c >= 0;
    };
    // Dept, Name and Number are the enum's first three values; for each, the loop stops at the
    // first word the row holds.
    for (int k = Dept; k <= Number; ++k) {
        const Words w = wordsOf(k);
        for (size_t i = 0; i < w.count && !take(k, w.first[i]); ++i) {}
    }
    // Example: a row with 日期时间 beside 日期 and 时间 takes 日期时间 as a whole punch time and sets no time
    // column.
    if (take(PunchTime, PunchTimeWords[0])) return layout;
    for (const auto& pair : DateAndTimeWords) {
        const int time = row.columnOf(pair[1]);
        // With 打卡日期 in column 2 and 打卡时间 in column 3, column[PunchTime] becomes 2 and timeColumn
        // 3, so 打卡时间 is read as a time of day.
        if (time >= 0 && take(PunchTime, pair[0])) {
            layout.timeColumn = time;
            layout.timeTitle = row.title(time);
            return layout;
        }
    }
    // Reached only when no pair matched, so a lone 打卡时间 or Time is then taken as a whole date and
    // time.
    for (size_t i = 1; i < std::size(PunchTimeWords) && !take(PunchTime, PunchTimeWords[i]); ++i) {}
    return layout;
}

QStringList PunchLayout::missingColumns() const
{
    QStringList out;
    for (int k = Number; k < ColumnCount; ++k) { // 部门 and 姓名 may be missing
        if (column[k] >= 0) continue;
        const Words w = wordsOf(k);
        QStringList others;
        // The first word stands before the parentheses, so the alternatives start at index 1.
        for (size_t i = 1; i < w.count; ++i) others << quoted(w.first[i]);
        QString accepted = QStringLiteral("或") + others.join(QStringLiteral("、"));
        if (k == PunchTime) {
            QStringList pairs;
            for (const auto& pair : DateAndTimeWords) pairs << quoted(pair[0]) + QStringLiteral("和") + quoted(pair[1]);
            accepted += QStringLiteral("，或分成%1两列").arg(pairs.join(QStringLiteral("、")));
        }
        // Example: with no number column this gives “登记号码”（或“工号”、“考勤号码”、…）.
        out << QStringLiteral("%1（%2）").arg(quoted(w.first[0]), accepted);
    }
    return out;
}
