/*
 * Tests the month sheet computed over a fixture November 2010, and the work calendar that decides
 * which days count as workdays. Each MonthSheetTest refills a temporary database through
 * insertSheetMonth in SetUp, computes the sheet and checks row order, day marks, totals, the
 * department filter, the TSV text and cell tooltips. One test cross-checks the totals against the
 * Statistics queries run on the same tables. The WorkCalendar tests start from an empty temporary
 * database and check when the calendar table is created and where the work week is stored.
 */
#include "reportfixture.h"
#include "sheetfixture.h"
#include "reports/monthsheet.h"
#include "reports/statistics.h"
#include "reports/workcalendar.h"
#include "store/database.h"
#include "store/errors.h"
#include "testsupport.h"
#include <gtest/gtest.h>

namespace {

class MonthSheetTest : public ::testing::Test {
protected:
    // Runs before every test, so each test computes from the same freshly inserted month.
    void SetUp() override { insertSheetMonth(tmp.db()); }
    // Finds the row by its ygbh. It throws with the key rather than returning, because the
    // function returns a reference and has nothing else it could refer to.
    const MonthSheetRow& row(const MonthSheet& s, const char* ygbh)
    {
        for (const MonthSheetRow& r : s.rows())
            if (r.ygbh == QLatin1String(ygbh)) return r;
        throw std::runtime_error(ygbh);
    }
    TempDb tmp;
};

// Flattens a row's day cells to their mark strings in day order, so index 0 is the 1st and index
// 29 the 30th.
QStringList marks(const MonthSheetRow& r)
{
    QStringList m;
    for (const MonthSheetCell& c : r.days) m << c.mark;
    return m;
}

TEST_F(MonthSheetTest, RowsInTheEmployeeListsOrderWithEveryMark)
{
    const MonthSheet s = MonthSheet::compute(tmp.db(), 2010, 11);
    // November has 30 days, so 30 day cells per row.
    ASSERT_EQ(s.dayCount(), 30);
    ASSERT_EQ(s.rows().size(), 3u);
    // The order follows the employee list, not ygbh: 215 comes first.
    EXPECT_EQ(s.rows()[0].xm, "王五");
    EXPECT_EQ(s.rows()[1].xm, "张三");
    EXPECT_EQ(s.rows()[2].xm, "李四");
    EXPECT_EQ(marks(row(s, "213")), zhangSanMarks());

    const QStringList li = marks(row(s, "214"));
    EXPECT_EQ(li[0], "√");  // the night's evening punch
    EXPECT_EQ(li[1], "√");  // its morning punch, on its own date
    EXPECT_EQ(li[2], "·");  // a make-up punch entered, not yet counted
    EXPECT_EQ(li[29], "缺"); // the missed morning punch, timed December 1st, dated the 30th

    const QStringList wang = marks(row(s, "215"));
    EXPECT_EQ(wang[0], "旷") << "a punch dated October 31st is not November's";
    EXPECT_EQ(wang[29], "迟");
}

TEST_F(MonthSheetTest, TotalsOfEachRow)
{
    const MonthSheet s = MonthSheet::compute(tmp.db(), 2010, 11);
    using T = std::array<double, TotalCount>;
    // 出勤 迟到次数/分钟 早退次数/分钟 未打卡 补卡 无班次 缺勤
    EXPECT_EQ(row(s, "213").totals, (T{6, 1, 7, 1, 30, 1, 1, 1, 17}));
    // 214 counts one 未打卡 (the 缺 on the 30th) and no 补卡, since the make-up punch marked · on the
    // 3rd is not yet counted.
    EXPECT_EQ(row(s, "214").totals, (T{4, 0, 0, 0, 0, 1, 0, 0, 18}));
    // 215's single late arrival of 12 minutes is the 迟 on the 30th. Its October 31st punch adds no
    // attendance day, which is why the 1st shows 旷.
    EXPECT_EQ(row(s, "215").totals, (T{1, 1, 12, 0, 0, 0, 0, 0, 21}));
}

// 张三 and 李四 have no records outside November: their totals are what the
// statistics count over the whole table.
TEST_F(MonthSheetTest, TotalsAgreeWithTheStatisticsForTheSameRows)
{
    const MonthSheet s = MonthSheet::compute(tmp.db(), 2010, 11);
    const QueryResult days = tmp.db().query(QString::fromUtf8(Statistics::AttendanceSql));
    const QueryResult anomalies = tmp.db().query(QString::fromUtf8(Statistics::AnomalySql));
    // 215 is left out because its record dated October 31st counts in the whole-table statistics
    // but not in the November sheet.
    for (const char* ygbh : {"213", "214"}) {
        const MonthSheetRow& r = row(s, ygbh);
        // In the attendance rows, column 2 holds the ygbh and column 3 the day count.
        for (const auto& d : days.rows)
            if (d[2].toText() == QLatin1String(ygbh)) {
                EXPECT_EQ(r.totals[AttendanceDays], d[3].toInt()) << ygbh;
            }
        qint64 late = 0, early = 0, missed = 0, makeup = 0;
        // An anomaly row holds the ygbh in column 2, the kind in column 3 and its sum in column 4.
        // A null sum, or a kind with no row at all, leaves the expected value at 0.
        for (const auto& a : anomalies.rows) {
            if (a[2].toText() != QLatin1String(ygbh)) continue;
            const QString bz = a[3].toText();
            const qint64 sum = a[4].isNull() ? 0 : a[4].toInt();
            if (bz == "迟到") late = sum;
            else if (bz == "早退") early = sum;
            else if (bz == "未打卡") missed = sum;
            else if (bz == "补卡") makeup = sum;
        }
        EXPECT_EQ(r.totals[LateMinutes], late) << ygbh;
        EXPECT_EQ(r.totals[EarlyMinutes], early) << ygbh;
        EXPECT_EQ(r.totals[MissedPunches], missed) << ygbh;
        EXPECT_EQ(r.totals[MakeupPunches], makeup) << ygbh;
    }
}

TEST_F(MonthSheetTest, OneDepartment)
{
    const MonthSheet s = MonthSheet::compute(tmp.db(), 2010, 11, QStringLiteral("行政部"));
    // Only the two 行政部 rows remain, and the department name is appended to the title.
    ASSERT_EQ(s.rows().size(), 2u);
    EXPECT_EQ(s.title(), "考勤月报 2010年11月 行政部");
    EXPECT_EQ(MonthSheet::compute(tmp.db(), 2010, 11).title(), "考勤月报 2010年11月");
    EXPECT_EQ(sheetDepartments(tmp.db()), (QStringList{"导医组", "行政部"}));
    EXPECT_EQ(latestPunchMonth(tmp.db()), QDate(2010, 11, 1)) << "the missed punch timed December 1st is none";
}

TEST_F(MonthSheetTest, TsvHasTheDaysThenTheTotals)
{
    const QStringList lines = MonthSheet::compute(tmp.db(), 2010, 11).toTsv().split(u'\n');
    // Splitting a text that ends in a line break yields an empty last element, hence 1 header + 3
    // rows + 1.
    ASSERT_EQ(lines.size(), 5); // header, three rows, the final line break
    QStringList header{"bm", "xm", "ygbh"};
    for (int d = 1; d <= 30; ++d) header << QString::number(d);
    header << MonthSheet::totalTitles();
    EXPECT_EQ(lines[0], header.join(u'\t'));
    EXPECT_EQ(lines[2], (QStringList{"行政部", "张三", "213"} + zhangSanMarks() +
                         QStringList{"6", "1", "7", "1", "30", "1", "1", "1", "17"} + QStringList(9, "0") +
                         QStringList{"0.00", "0.00", "0.00"}).join(u'\t'));
}

TEST_F(MonthSheetTest, TooltipListsTheDaysPunches)
{
    const MonthSheet s = MonthSheet::compute(tmp.db(), 2010, 11);
    // days[1] is November 2nd, a day holding both a late punch and a missed one.
    const QString tip = MonthSheet::cellTooltip(row(s, "213").days[1]);
    EXPECT_TRUE(tip.contains("迟到")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("  7")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("未打卡")) << tip.toStdString();
    // days[4] is November 5th, whose tooltip marks the day as not yet analysed.
    EXPECT_TRUE(MonthSheet::cellTooltip(row(s, "213").days[4]).contains("（未分析）"));
}

TEST(WorkCalendarTest, AFileWithoutTheTableReadsAsMondayToFridayAndIsLeftAlone)
{
    TempDb tmp;
    const auto tables = [&] {
        return tmp.db().scalar("select count(*) from sqlite_master where name='workcalendar'").toInt();
    };
    const WorkCalendar cal = WorkCalendar::load(tmp.db());
    EXPECT_EQ(tables(), 0);
    // With no table, Monday to Friday apply: 2010-11-05 is a Friday and 2010-11-06 a Saturday.
    EXPECT_TRUE(cal.isWorkday(QDate(2010, 11, 5)));
    EXPECT_FALSE(cal.isWorkday(QDate(2010, 11, 6)));
    // Storing an exception creates the table on the spot; loading alone never does.
    WorkCalendar::setDay(tmp.db(), QDate(2010, 11, 6), true);
    EXPECT_EQ(tables(), 1);
    EXPECT_TRUE(WorkCalendar::load(tmp.db()).isWorkday(QDate(2010, 11, 6)));
    // Back to what the work week says: no exception is kept.
    WorkCalendar::setDay(tmp.db(), QDate(2010, 11, 6), false);
    // Setting the Saturday back to a rest day matches the work week, so the row is removed instead
    // of being stored.
    EXPECT_EQ(tmp.db().scalar("select count(*) from workcalendar").toInt(), 0);
}

TEST(WorkCalendarTest, WorkWeekIsStoredInTheSettings)
{
    TempDb tmp;
    // Day numbers follow Qt's dayOfWeek (1 is Monday, 7 is Sunday), so with 6 included Saturday
    // the 6th becomes a workday and Sunday the 7th does not.
    WorkCalendar::setWorkWeek(tmp.db(), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(tmp.db().scalar("select val from qtszk where name='workweek'").toText(), "1,2,3,4,5,6");
    const WorkCalendar cal = WorkCalendar::load(tmp.db());
    EXPECT_TRUE(cal.isWorkday(QDate(2010, 11, 6)));
    EXPECT_FALSE(cal.isWorkday(QDate(2010, 11, 7)));
    // 0 lies outside 1–7 and the whole call is refused.
    EXPECT_THROW(WorkCalendar::setWorkWeek(tmp.db(), {0}), CommandRefused);
    // The other settings still load as before.
    EXPECT_EQ(tmp.db().scalar("select val from qtszk where name='ys'").toText(), "3");
}

} // namespace
