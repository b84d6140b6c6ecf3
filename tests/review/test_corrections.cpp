/*
 * Tests of the single-row, day and person corrections on the punch list of employee 213. They
 * check which bz, js and shi values each command writes or deletes, and how the list is reloaded,
 * sorted and positioned afterwards. They also check which day insertMissing and makeupDate take,
 * and that failures and a running analysis leave kqk as it was. Rows are built with add213 and
 * reached with click, which also records the clicked day.
 */
#include "reviewfixture.h"
#include "review/punchlistcorrections.h"
#include "store/errors.h"

namespace {

using PunchGrid::RowMark;

TEST_F(ReviewTest, CancelRowOnEachStatusWord)
{
    // bz, js and shi as stored; deleted says whether cancelRow removes the row, and bzAfter and
    // jsAfter give what it leaves otherwise.
    struct Case {
        const char* bz;
        Value js;
        const char* shi;
        bool deleted;
        const char* bzAfter;
        Value jsAfter;
    };
    const Case cases[] = {
        {"正常", 1, nullptr, false, "", 0},
        {"迟到", 7, nullptr, false, "", 0},
        {"早退", 3, "-1", false, "", 0},
        {"重复打卡", 1, nullptr, false, "", 0},
        {"???", 1, nullptr, false, "", 0},
        {"未打卡", 1, nullptr, true, "", 0},   // inserted by the analysis
        {"未打卡", 1, "-1", true, "", 0},      // inserted by "&5"
        {"补卡", 1, nullptr, false, "补卡", 0}, // counted again by the next run
        {"", 0, nullptr, false, "", 0},         // unanalysed: unchanged
        {"打卡", 1, nullptr, false, "", 0},     // a piece of "重复打卡" matches
        {"正常 ", 1, nullptr, false, "正常 ", 1}, // not trimmed: no match
        {"请假", 1, nullptr, false, "请假", 1},
    };
    std::vector<qint64> ids;
    // Each case gets its own hour on 2010-11-01, 01:00 to 12:00, so the twelve rows are distinct
    // punches of one day.
    int hour = 0;
    for (const Case& c : cases)
        ids.push_back(add213(QStringLiteral("2010-11-01 %1:00:00").arg(++hour, 2, 10, QLatin1Char('0')), c.bz, c.js,
                             c.shi ? QString::fromUtf8(c.shi) : QString()));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        click(ids[i]);
        // Sorting by bz first shows that cancelRow restores the time order whatever the sort was.
        s().titleSort(s().punchList(), "bz");
        PunchListCorrections(s()).cancelRow();
        const auto row = stored(ids[i]);
        ASSERT_EQ(!row, c.deleted) << c.bz;
        if (row) {
            EXPECT_EQ(row->bz, QString::fromUtf8(c.bzAfter)) << c.bz;
            EXPECT_EQ(row->js, c.jsAfter) << c.bz;
        }
        // Reloaded and sorted by time, on its first row, whatever the row did.
        EXPECT_EQ(s().punchList().sortSpec(), "dksj ASC");
        EXPECT_EQ(s().punchList().currentRow(), 0);
        EXPECT_EQ(s().punchList().recordCount(), count());
    }
}

TEST_F(ReviewTest, SingleRowMarksAndDelete)
{
    const qint64 late = add213("2010-11-01 08:10:00", "迟到", 10);
    const qint64 normal = add213("2010-11-01 12:00:00", "正常", 1);
    const qint64 early = add213("2010-11-01 16:00:00", "", 0);
    const qint64 last = add213("2010-11-01 17:00:00", "正常", 1);

    click(late);
    // The click left the list sorted ascending by time, so sorting by dksj again turns it
    // descending.
    s().titleSort(s().punchList(), "dksj"); // DESC: the marks do not reload or re-sort
    PunchListCorrections(s()).markNormal();
    EXPECT_EQ(stored(late)->bz, "正常");
    EXPECT_EQ(stored(late)->js, Value(1));
    EXPECT_EQ(stored(late)->shi, "");

    ASSERT_TRUE(PunchGrid::selectPunch(s(), normal));
    // markLate sets shi to "-1", which rowMark reports as HandMarked.
    PunchListCorrections(s()).markLate(); // js kept: the statistics count one minute late
    EXPECT_EQ(stored(normal)->bz, "迟到");
    EXPECT_EQ(stored(normal)->js, Value(1));
    EXPECT_EQ(stored(normal)->shi, "-1");
    EXPECT_EQ(PunchGrid::rowMark(s(), s().punchList().currentRow()), RowMark::HandMarked);

    ASSERT_TRUE(PunchGrid::selectPunch(s(), early));
    PunchListCorrections(s()).markEarly();
    EXPECT_EQ(stored(early)->bz, "早退");
    EXPECT_EQ(stored(early)->js, Value(0));
    EXPECT_EQ(stored(early)->shi, "-1");
    EXPECT_EQ(s().punchList().sortSpec(), "dksj DESC");

    // In descending order the 17:00 row is first; deleting it leaves the cursor on the 16:00 row
    // after it.
    ASSERT_TRUE(PunchGrid::selectPunch(s(), last)); // first row, newest first
    PunchListCorrections(s()).deleteRow();
    EXPECT_FALSE(stored(last));
    EXPECT_EQ(s().punchList().value("id"), Value(early)); // moved on to the next row
}

TEST_F(ReviewTest, MarksOnAnEmptyOrClosedPunchListDoNothing)
{
    s().openLists(); // no rows at all
    const QString before = dump();
    // Keys 1 to 4 must return quietly both with no rows and with the lists closed, and write
    // nothing.
    for (int key : {1, 2, 3, 4}) EXPECT_NO_THROW(PunchListCorrections(s()).run(key)) << key;
    s().closeLists();
    for (int key : {1, 2, 3, 4}) EXPECT_NO_THROW(PunchListCorrections(s()).run(key)) << key;
    EXPECT_EQ(dump(), before);
}

TEST_F(ReviewTest, InsertMissingUsesTheLastClickedDay)
{
    const qint64 day1 = add213("2010-11-01 07:55:00", "正常", 1);
    const qint64 day2 = add213("2010-11-02 07:55:00", "正常", 1);
    click(day1);
    // Only the click sets the selection's day; moving the cursor to day2 does not, so the insert
    // below goes to 2010-11-01.
    ASSERT_TRUE(PunchGrid::selectPunch(s(), day2)); // moved without a click
    const int rows = s().punchList().recordCount();
    PunchListCorrections(s()).insertMissing();

    DataSet& list = s().punchList();
    EXPECT_EQ(list.recordCount(), rows + 1);
    EXPECT_EQ(list.currentRow(), rows); // appended, not re-sorted
    const auto row = stored(list.integer("id"));
    ASSERT_TRUE(row);
    // The missing punch gets the fixed time 08:08:08 on the clicked day, with nyr in the fixture's
    // year/month/day format.
    EXPECT_EQ(row->dksj, "2010-11-01 08:08:08");
    EXPECT_EQ(row->nyr, "2010/11/1");
    EXPECT_EQ(row->bz, "未打卡");
    EXPECT_EQ(row->js, Value(1));
    EXPECT_EQ(row->shi, "-1");
    EXPECT_EQ(list.text("bm"), "行政部");
    EXPECT_EQ(list.text("xm"), "张三");
    EXPECT_EQ(list.text("ygbh"), "213");
}

TEST_F(ReviewTest, InsertMissingIsRefusedWithoutAReadableDay)
{
    add213("2010-11-01 07:55:00", "正常", 1);
    s().openLists();
    const QString before = dump();
    const int rows = s().punchList().recordCount();
    // An empty day, an impossible date and trailing text each refuse before anything is added to
    // the list.
    for (const char* day : {"", "2010/13/45", "2010-11-01x"}) {
        s().selection().day = QString::fromUtf8(day);
        EXPECT_THROW(PunchListCorrections(s()).insertMissing(), CommandRefused) << day;
        EXPECT_EQ(s().punchList().recordCount(), rows) << day;
        EXPECT_FALSE(s().punchList().hasPendingChanges()) << day;
    }
    EXPECT_EQ(dump(), before);
}

TEST_F(ReviewTest, MakeupDateIsTheCurrentRowsDay)
{
    const qint64 a = add213("2010-11-01 07:55:00", "正常", 1);
    const qint64 b = add213("2010-11-30 07:55:00", "正常", 1);
    click(a);
    ASSERT_TRUE(PunchGrid::selectPunch(s(), b));
    // Unlike insertMissing, makeupDate reads the current row's nyr, here the 30th, and returns
    // midnight of that day.
    EXPECT_EQ(PunchListCorrections(s()).makeupDate().toIso(), "2010-11-30 00:00:00");
    s().db().exec("update kqk set nyr='' where id=:id", {{":id", Value(b)}});
    s().punchList().refresh();
    // With nyr emptied the day cannot be read, and the error is a ConversionError rather than a
    // refusal.
    EXPECT_THROW(PunchListCorrections(s()).makeupDate(), ConversionError);
}

TEST_F(ReviewTest, CancelDayResetsOnlyCountedRowsOfThatDay)
{
    const qint64 normal = add213("2010-11-01 07:55:00", "正常", 1);
    // js 0 on a late row: under a minute late counts nothing, and cancelDay leaves uncounted rows
    // alone.
    const qint64 lateUnderAMinute = add213("2010-11-01 08:00:30", "迟到", 0);
    const qint64 makeupUncounted = add213("2010-11-01 12:00:00", "补卡", 0);
    const qint64 makeupCounted = add213("2010-11-01 13:00:00", "补卡", 1);
    const qint64 missing = add213("2010-11-01 17:00:00", "未打卡", 1);
    const qint64 nextDay = add213("2010-11-02 07:55:00", "正常", 1);
    click(normal);
    int repaints = 0;
    QObject::connect(&s().punchList(), &DataSet::rowChanged, [&] { ++repaints; });
    // On the clicked day, counted rows are reset to bz "" and js 0, and a counted "补卡" keeps its
    // bz with js 0. "未打卡" rows are deleted, while uncounted rows and the next day are untouched.
    PunchListCorrections(s()).cancelDay();

    EXPECT_EQ(stored(normal)->bz, "");
    EXPECT_EQ(stored(normal)->js, Value(0));
    EXPECT_EQ(stored(lateUnderAMinute)->bz, "迟到");
    EXPECT_EQ(stored(makeupUncounted)->bz, "补卡");
    EXPECT_EQ(stored(makeupCounted)->bz, "补卡");
    EXPECT_EQ(stored(makeupCounted)->js, Value(0));
    EXPECT_FALSE(stored(missing));
    EXPECT_EQ(stored(nextDay)->bz, "正常");
    // The rows are walked without the grids following, so rowChanged is never emitted; afterwards
    // the controls are enabled again and the list is back in time order.
    EXPECT_EQ(repaints, 0); // the grids did not follow the walk
    EXPECT_FALSE(s().punchList().controlsDisabled());
    EXPECT_EQ(s().punchList().sortSpec(), "dksj ASC");
}

TEST_F(ReviewTest, DayNormalOnAMixedDay)
{
    const qint64 normal = add213("2010-11-01 07:55:00", "正常", 1);
    const qint64 late = add213("2010-11-01 12:05:00", "正常", 1);
    const qint64 missing = add213("2010-11-01 13:00:00", "未打卡", 1);
    const qint64 makeup = add213("2010-11-01 17:00:00", "补卡", 0);
    const qint64 unanalysed = add213("2010-11-01 18:30:00", "", 0);
    const qint64 nextDay = add213("2010-11-02 08:20:00", "迟到", 20);
    click(late);
    // The red marker set here must survive dayNormal, which rewrites bz and js but leaves shi at
    // "-1".
    PunchListCorrections(s()).markLate(); // red from now on
    PunchListCorrections(s()).dayNormal();

    EXPECT_FALSE(stored(missing));
    EXPECT_FALSE(stored(makeup));
    for (qint64 id : {normal, late, unanalysed}) {
        EXPECT_EQ(stored(id)->bz, "正常") << id;
        EXPECT_EQ(stored(id)->js, Value(1)) << id;
    }
    EXPECT_EQ(stored(late)->shi, "-1");
    EXPECT_EQ(stored(nextDay)->bz, "迟到");
    EXPECT_EQ(stored(nextDay)->js, Value(20));
    ASSERT_TRUE(PunchGrid::selectPunch(s(), late));
    EXPECT_EQ(PunchGrid::rowMark(s(), s().punchList().currentRow()), RowMark::HandMarked);
    // Six rows less the deleted "未打卡" and "补卡" leave four.
    EXPECT_EQ(s().punchList().recordCount(), 4);
}

TEST_F(ReviewTest, CancelPersonOverSeveralDays)
{
    std::vector<qint64> reset;
    std::vector<qint64> gone;
    std::vector<qint64> uncounted;
    // Three days of six rows each: four to reset, one "未打卡" to delete and one counted "补卡" that
    // keeps its bz.
    for (int day = 1; day <= 3; ++day) {
        const QString d = QStringLiteral("2010-11-%1 ").arg(day, 2, 10, QLatin1Char('0'));
        reset.push_back(add213(d + "07:55:00", "正常", 1));
        reset.push_back(add213(d + "12:10:00", "迟到", 10, "-1"));
        reset.push_back(add213(d + "17:40:00", "???", 1));
        reset.push_back(add213(d + "19:00:00", "重复打卡", 1));
        gone.push_back(add213(d + "13:00:00", "未打卡", 1));
        uncounted.push_back(add213(d + "16:00:00", "补卡", 1));
    }
    const qint64 otherEmployee = add("214", "2010-11-01 08:00:00", "正常", 1, {}, "导医组", "李四");
    click(reset.front());
    int repaints = 0;
    QObject::connect(&s().punchList(), &DataSet::rowChanged, [&] { ++repaints; });
    PunchListCorrections(s()).cancelPerson();

    for (qint64 id : reset) {
        EXPECT_EQ(stored(id)->bz, "") << id;
        EXPECT_EQ(stored(id)->js, Value(0)) << id;
    }
    for (qint64 id : gone) EXPECT_FALSE(stored(id)) << id;
    for (qint64 id : uncounted) {
        EXPECT_EQ(stored(id)->bz, "补卡") << id;
        EXPECT_EQ(stored(id)->js, Value(0)) << id;
    }
    EXPECT_EQ(stored(otherEmployee)->bz, "正常");
    EXPECT_EQ(stored(reset[1])->shi, "-1"); // nothing sets the red marker back
    EXPECT_EQ(repaints, 0);
    EXPECT_FALSE(s().punchList().controlsDisabled());
    // 18 rows of 213 less the three deleted "未打卡" rows.
    EXPECT_EQ(s().punchList().recordCount(), 15);
}

TEST_F(ReviewTest, ALeftOverDelRowGoesWithTheNextClosingStep)
{
    const qint64 row = add213("2010-11-01 07:55:00", "", 0);
    for (int key : {0, 7, 8, 9}) {
        // Each round adds a fresh stray row of another employee with shi "del". Each of the keys
        // 0, 7, 8 and 9 must delete it along with its own work, while the clicked row stays.
        const qint64 stray = add("214", "2010-11-01 08:00:00", "", 0, "del", "导医组", "李四");
        click(row);
        PunchListCorrections(s()).run(key);
        EXPECT_FALSE(stored(stray)) << key;
        EXPECT_TRUE(stored(row)) << key;
    }
}

TEST_F(ReviewTest, AFailedDayOrPersonCommandLeavesTheTableAsItWas)
{
    const qint64 first = add213("2010-11-01 07:55:00", "正常", 1);
    add213("2010-11-01 12:00:00", "未打卡", 1);
    const qint64 blocked = add213("2010-11-01 17:00:00", "早退", 5);
    add213("2010-11-02 07:55:00", "正常", 1);
    // The trigger aborts any update of the blocked row, which lies on the clicked day, so the day
    // and person commands reaching it fail.
    s().db().exec(QStringLiteral("create trigger refuse before update on kqk when old.id=%1 "
                                 "begin select raise(abort, 'row is locked'); end")
                      .arg(blocked));
    click(first);
    const QString before = dump();
    for (int key : {7, 8, 9}) {
        // The whole command is rolled back, so the dump, bz and row count match the state before.
        EXPECT_THROW(PunchListCorrections(s()).run(key), DatabaseError) << key;
        EXPECT_EQ(dump(), before) << key;
        // The list shows the stored rows again, and the grids follow it.
        DataSet& list = s().punchList();
        EXPECT_FALSE(list.controlsDisabled()) << key;
        EXPECT_FALSE(list.hasPendingChanges()) << key;
        ASSERT_TRUE(PunchGrid::selectPunch(s(), first));
        EXPECT_EQ(list.text("bz"), "正常") << key;
        EXPECT_EQ(list.recordCount(), 4) << key;
    }
}

TEST_F(ReviewTest, DataChangingCommandsAreRefusedWhileAnAnalysisRuns)
{
    const qint64 row = add213("2010-11-01 07:55:00", "正常", 1);
    add213("2010-11-01 12:00:00", "未打卡", 1);
    click(row);
    const QString before = dump();
    s().setAnalysing(true);
    // Every data-changing key is refused while the analysis flag is set; key 6 is not refused and
    // returns the makeup date of the clicked row's day.
    for (int key : {0, 1, 2, 3, 4, 5, 7, 8, 9}) EXPECT_THROW(PunchListCorrections(s()).run(key), CommandRefused) << key;
    EXPECT_EQ(PunchListCorrections(s()).run(6)->toIso(), "2010-11-01 00:00:00");
    EXPECT_EQ(dump(), before);
}

} // namespace
