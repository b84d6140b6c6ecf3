/*
 * Tests Session's employee and punch lists, its sort toggle and its settings load against a TempDb
 * file. SetUp writes five punches: number 1 under d1 twice and d2 once, number 2 once, and one
 * with a null number. It then releases the fixture's connection with t.database.reset(), before
 * any Session opens the path.
 */
#include "session/session.h"
#include "store/errors.h"
#include "testsupport.h"
#include <gtest/gtest.h>

namespace {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.db().exec(QStringLiteral(
            "insert into kqk (bm,xm,ygbh,dksj,nyr) values "
            "('d1','n1','1','2010-11-01 17:00:00','2010-11-01'),('d1','n1','1','2010-11-01 08:00:00','2010-11-01'),"
            "('d2','n1','1','2010-11-02 08:00:00','2010-11-02'),('d1','n2','2','2010-11-01 08:00:00','2010-11-01'),"
            "('d3','n3',NULL,'2010-11-01 08:00:00','2010-11-01')"));
        t.database.reset();
    }
    TempDb t;
};

TEST_F(SessionTest, ChoosingAnEmployeeShowsAllPunchesOfTheNumberByTime)
{
    Session s(t.path());
    s.openLists();
    DataSet& emp = s.employeeList();
    // There are four entries, one for each department, name and number combination: d1/n1/1,
    // d2/n1/1, d1/n2/2 and d3/n3/null.
    ASSERT_EQ(emp.recordCount(), 4);
    // Returns the first row with that department; the check on employeeNo below shows that the
    // first d1 row is number 1.
    auto rowOf = [&](const char* bm) {
        for (int i = 0; i < emp.recordCount(); ++i)
            if (emp.valueAt(i, emp.fieldIndex("bm")).toText() == bm) return i;
        return -1;
    };
    // The null number forms its own entry, which shows nothing.
    emp.moveTo(rowOf("d3"));
    EXPECT_EQ(s.punchList().recordCount(), 0);
    emp.moveTo(rowOf("d1")); // d1 n1 1
    EXPECT_EQ(s.selection().employeeNo, "1");
    EXPECT_EQ(s.punchList().recordCount(), 3); // both departments
    EXPECT_EQ(s.punchList().sortSpec(), "dksj ASC");
    // The 08:00 punch comes first although it was inserted after 17:00, because the list sorts by
    // dksj ascending.
    EXPECT_EQ(s.punchList().dateTime("dksj").toIso(), "2010-11-01 08:00:00");
    s.titleSort(s.punchList(), "dksj");
    EXPECT_EQ(s.punchList().sortSpec(), "dksj DESC");
    emp.moveTo(rowOf("d2")); // d2 n1 1: selecting resets the order to time ascending
    EXPECT_EQ(s.punchList().sortSpec(), "dksj ASC");
}

TEST_F(SessionTest, SortToggleIsSharedByEveryGrid)
{
    Session s(t.path());
    s.openLists();
    // The toggle flips on every call, whatever the grid: dksj goes DESC, xm on the employee list
    // then goes ASC, and dksj again goes DESC, not back to ASC.
    s.titleSort(s.punchList(), "dksj");
    EXPECT_TRUE(s.punchList().sortSpec().endsWith("DESC"));
    s.titleSort(s.employeeList(), "xm");
    EXPECT_TRUE(s.employeeList().sortSpec().endsWith("ASC"));
    s.titleSort(s.punchList(), "dksj");
    EXPECT_TRUE(s.punchList().sortSpec().endsWith("DESC"));
}

TEST_F(SessionTest, EmptyTableLeavesTheEmployeeNumberAlone)
{
    // The table is emptied before the Session opens the file.
    Database::open(t.path())->exec("delete from kqk");
    Session s(t.path());
    s.selection().employeeNo = "keep";
    s.openLists();
    EXPECT_EQ(s.employeeList().recordCount(), 0);
    EXPECT_EQ(s.punchList().recordCount(), 0);
    EXPECT_EQ(s.selection().employeeNo, "keep");
}

TEST_F(SessionTest, SettingsLoadTakesTheLastExactKeyAndStopsAtABadValue)
{
    {
        auto db = Database::open(t.path());
        // Only 'ys' matches exactly, since 'YS' and ' ys' are other keys, so 7 is read; with no
        // row of its own, missingMinutes reads 30.
        db->exec("insert into qtszk (name,val) values ('ys','7'),('YS','9'),(' ys','8'),('other','x')");
    }
    Session s(t.path());
    const RunSettings read = s.loadSettings();
    EXPECT_EQ(read.graceMinutes, 7);
    EXPECT_EQ(read.missingMinutes, 30);
    {
        auto db = Database::open(t.path());
        db->exec("delete from qtszk");
        // zwdk's 'abc' does not convert, so loading throws ConversionError although a later 'ys'
        // row follows it.
        db->exec("insert into qtszk (name,val) values ('ys','5'),('zwdk','abc'),('ys','6')");
    }
    Session s2(t.path());
    EXPECT_THROW(s2.loadSettings(), ConversionError);
}

} // namespace
