/*
 * Tests of bulk makeup punches over the November 2010 sheet data. They cover slot times taken from
 * the shift table, and one punch written per chosen employee-day with the window's employee
 * selected again afterwards. They also check that refusals and a mid-batch failure leave kqk
 * unchanged, and that an employee-day can be selected in the lists.
 */
#include "reviewfixture.h"
#include "sheetfixture.h"
#include "reports/monthsheet.h"
#include "review/bulkmakeup.h"
#include "review/employeedayselection.h"
#include "store/errors.h"

namespace {

class BulkMakeupTest : public ReviewTest {
protected:
    void SetUp() override
    {
        ReviewTest::SetUp();
        insertSheetMonth(s().db());
        // The night shift's time carries a leading space and 8:00 appears for two shifts, so
        // slotTimes must trim and merge them.
        s().db().exec("insert into dksjszk (bcm,dkc,dksj) values ('白班','2/2','17:30'),('白班','1/2','8:00'),"
                      "('夜班','1/2',' 20:00'),('早班','1/2','8:00')");
        s().openLists();
    }
    std::vector<EmployeeDay> cells()
    {
        return {{"行政部", "张三", "213", QDate(2010, 11, 9)},
                {"行政部", "张三", "213", QDate(2010, 11, 10)},
                {"导医组", "王五", "215", QDate(2010, 11, 9)}};
    }
    // Returns "-" when the employee has no row in the sheet, so a missing row differs from an
    // empty mark.
    QString markOf(const char* ygbh, int day)
    {
        const MonthSheet sheet = MonthSheet::compute(s().db(), 2010, 11);
        for (const MonthSheetRow& r : sheet.rows())
            if (r.ygbh == QLatin1String(ygbh)) return r.days[size_t(day - 1)].mark;
        return QStringLiteral("-");
    }
};

TEST_F(BulkMakeupTest, SlotTimesOfTheShiftsOnceEachInTimeOrder)
{
    // Time order, not text order: "8:00" comes before "17:30" although it sorts after it as text.
    EXPECT_EQ(BulkMakeup::slotTimes(s().db()), (QStringList{"8:00", "17:30", "20:00"}));
}

TEST_F(BulkMakeupTest, OnePunchPerEmployeeDayAsTheMakeupWindowEntersIt)
{
    // 214 is selected first to show that enter restores that selection afterwards.
    ASSERT_TRUE(PunchGrid::selectEmployee(s(), "214"));
    const qint64 before = s().db().scalar("select count(*) from kqk").toInt();
    EXPECT_EQ(BulkMakeup::enter(s(), cells(), "8:00"), 3);
    const QueryResult added = s().db().query(
        "select bm,xm,ygbh,dksj,bz,js,nyr from kqk where bz='补卡' and js=0 and ygbh<>'214' order by id");
    ASSERT_EQ(added.rows.size(), 3u);
    EXPECT_EQ(added.rows[0][3].toStorageText(), "2010-11-09 08:00:00");
    EXPECT_EQ(added.rows[0][6].toText(), "2010/11/9");
    EXPECT_EQ(added.rows[2][0].toText(), "导医组");
    EXPECT_EQ(s().db().scalar("select count(*) from kqk").toInt(), before + 3);
    EXPECT_EQ(markOf("213", 9), "·");
    EXPECT_EQ(markOf("215", 9), "·");
    // The employee selected before is selected again.
    EXPECT_EQ(s().employeeList().text("ygbh"), "214");
}

TEST_F(BulkMakeupTest, RefusedOnesLeaveKqkUnchanged)
{
    const QString before = dump();
    s().setAnalysing(true);
    EXPECT_THROW(BulkMakeup::enter(s(), cells(), "8:00"), CommandRefused);
    s().setAnalysing(false);
    EXPECT_THROW(BulkMakeup::enter(s(), {}, "8:00"), CommandRefused);
    // "8:00:00" is not one of the slot texts, which read like "8:00".
    EXPECT_THROW(BulkMakeup::enter(s(), cells(), "8:00:00"), CommandRefused);
    auto unknown = cells();
    unknown.push_back({"行政部", "张三", "999", QDate(2010, 11, 9)});
    // One unknown number refuses the whole batch, the valid cells included.
    EXPECT_THROW(BulkMakeup::enter(s(), unknown, "8:00"), CommandRefused);
    EXPECT_EQ(dump(), before);

    // A failure after the first punches are written takes them back too.
    s().db().exec("create trigger refuse215 before insert on kqk when new.ygbh='215' "
                  "begin select raise(abort, 'refused'); end");
    // The trigger fires on the third cell, after both 213 punches were inserted, so the unchanged
    // dump shows they were rolled back.
    EXPECT_THROW(BulkMakeup::enter(s(), cells(), "8:00"), TvError);
    EXPECT_EQ(dump(), before);
    ASSERT_TRUE(PunchGrid::selectEmployee(s(), "213"));
    s().refreshPunchList();
    EXPECT_EQ(s().punchList().recordCount(), 10) << "no row the rollback took back";
}

TEST_F(BulkMakeupTest, SelectsTheEmployeeAndTheDayInThePunchList)
{
    ASSERT_TRUE(selectEmployeeDay(s(), {"行政部", "张三", "213", QDate(2010, 11, 3)}));
    EXPECT_EQ(s().employeeList().text("ygbh"), "213");
    EXPECT_EQ(s().punchList().text("nyr"), "2010-11-03");
    EXPECT_EQ(s().highlightDay(), "2010-11-03");
    EXPECT_FALSE(selectEmployeeDay(s(), {"行政部", "张三", "215", QDate(2010, 11, 3)}));
}

} // namespace
