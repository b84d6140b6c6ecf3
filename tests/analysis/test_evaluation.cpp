// Slot evaluation through whole runs on the database; the evaluators' cases
// one by one are day cases of the day model.
#include "enginefixture.h"

namespace {

TEST_F(EngineTest, InsertedMissingRowCarriesTheDayAndEmployee)
{
    slot("A", "1/1", "12:00");
    punch("2010-11-01 07:00:00"); // opens the day, outside the slot's window
    analyse();
    const auto r = db().query("select bm,xm,ygbh,dksj,bz,js,nyr,shi from kqk where bz='未打卡'").rows;
    ASSERT_EQ(r.size(), 1u);
    QStringList fields;
    for (const Value& v : r[0]) fields << v.toStorageText();
    EXPECT_EQ(fields.join('|'), "d|n|1|2010-11-01 12:00:00|未打卡|1|2010-11-01|");
    EXPECT_TRUE(r[0][7].isNull());
}

TEST_F(EngineTest, NightShiftIsWalkedOnDutyFirst)
{
    // "2/2" stored before "1/2": the walk still evaluates the on-duty slot first.
    slot("夜班", "2/2", "8:00");
    slot("夜班", "1/2", "20:00");
    punch("2010-11-01 19:55:00");
    punch("2010-11-02 08:05:00");
    analyse();
    const QStringList r = rows();
    ASSERT_GE(r.size(), 2);
    EXPECT_EQ(r[0], "19:55:00 正常 1");
    EXPECT_EQ(r[1], "08:05:00 正常 1");
}

TEST_F(EngineTest, UnknownCodeIsPassedOver)
{
    slot("A", "1/4", "8:00");
    slot("A", "5/5", "9:00");
    punch("2010-11-01 07:58:00");
    analyse();
    EXPECT_EQ(chosenShifts(), QStringList{"A"});
    EXPECT_EQ(rows(), QStringList{"07:58:00 正常 1"}); // no missing row for 5/5
}

// The overnight rule compares with the on-duty slot of the employee's own
// day, not with one another employee analysed before in the same run.
TEST_F(EngineTest, OvernightRuleSeesNoOtherEmployeesOnDutyTime)
{
    slot("Y", "1/2", "23:00");
    slot("Z", "2/2", "8:00");
    punch("2010-12-01 22:58:00", "1"); // analysed first: the list is by number
    punch("2010-11-01 08:05:00", "2");
    session->openOnShow();
    engine->analyseAll();
    EXPECT_EQ(chosenShifts(), QStringList{"Z"});
    EXPECT_EQ(rows("1"), QStringList{"22:58:00 正常 1"});
    EXPECT_EQ(rows("2"), QStringList{"08:05:00 正常 1"});
}

} // namespace
