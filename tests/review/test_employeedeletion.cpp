/*
 * Tests of deleting an employee from the review lists. describe counts every kqk row of the
 * selected number, and remove backs the table up before deleting them. A failed backup deletes
 * nothing, and a row with a null number can be deleted too.
 */
#include "reviewfixture.h"
#include "review/employeedeletion.h"
#include "store/errors.h"

namespace {

TEST_F(ReviewTest, DeletingAnEmployeeTakesEveryRowOfTheNumber)
{
    add213("2010-11-01 07:55:00", "正常", 1);
    // Same number under another department: describe counts by ygbh alone, so records is 2.
    add("213", "2010-11-02 07:55:00", "正常", 1, {}, "后勤", "张三"); // a second entry, same number
    add("214", "2010-11-01 08:00:00", "正常", 1, {}, "导医组", "李四");
    s().openLists();
    ASSERT_TRUE(PunchGrid::selectEmployee(s(), "213"));

    const auto target = EmployeeDeletion::describe(s());
    EXPECT_EQ(target.records, 2);
    const QString q = EmployeeDeletion::question(target);
    EXPECT_TRUE(q.contains("张三") && q.contains("213") && q.contains(" 2 ")) << q.toStdString();
    EmployeeDeletion::remove(s(), target);

    EXPECT_EQ(count(), 1);
    EXPECT_EQ(s().employeeList().recordCount(), 1);
    EXPECT_EQ(s().employeeList().text("ygbh"), "214");
    EXPECT_EQ(s().punchList().text("ygbh"), "214");
}

TEST_F(ReviewTest, ABackupHoldingTheDeletedRowsComesFirstAndWithoutItNothingIsDeleted)
{
    add213("2010-11-01 07:55:00", "正常", 1);
    add213("2010-11-01 17:35:00", "正常", 1);
    add("214", "2010-11-01 08:00:00", "正常", 1, {}, "导医组", "李四");
    s().openLists();
    ASSERT_TRUE(PunchGrid::selectEmployee(s(), "213"));
    const auto target = EmployeeDeletion::describe(s());
    EXPECT_TRUE(EmployeeDeletion::question(target).contains(target.backupFolder));
    const QString before = dump();
    {
        ReadOnlyBackupFolder readOnly(t.path());
        // With the backup folder read-only the backup fails, the command throws DatabaseError, and
        // the dump shows no row was deleted.
        EXPECT_THROW(EmployeeDeletion::remove(s(), target), DatabaseError);
        EXPECT_EQ(dump(), before);
    }
    const QString backup = EmployeeDeletion::remove(s(), target);
    EXPECT_EQ(count(), 1);
    auto copy = Database::open(backup, Database::OpenMode::Inspect);
    // The backup was taken before the delete, so it holds all three rows, both rows of 213 among
    // them.
    EXPECT_EQ(copy->scalar("select count(*) from kqk where ygbh='213'").toInt(), 2);
    EXPECT_EQ(copy->scalar("select count(*) from kqk").toInt(), 3);
}

TEST_F(ReviewTest, TheEntryWithoutNumberCanBeDeletedAndAnEmptyListRefuses)
{
    add("", "2010-11-01 07:55:00", "", 0); // replaced by null below
    s().db().exec("update kqk set ygbh=null");
    s().openLists();
    const auto target = EmployeeDeletion::describe(s());
    EXPECT_TRUE(target.ygbh.isNull());
    EXPECT_EQ(target.records, 1);
    EmployeeDeletion::remove(s(), target);
    EXPECT_EQ(count(), 0);
    // With the last row gone the employee list is empty and describe refuses.
    EXPECT_THROW(EmployeeDeletion::describe(s()), CommandRefused);
}

} // namespace
