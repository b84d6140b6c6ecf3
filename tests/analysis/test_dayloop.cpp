#include "analysis/analysisrun.h"
#include "enginefixture.h"

namespace {

// The day table keeps the window of the last analysed day: every punch of
// the employee strictly between an hour before the anchor and sixteen hours after it.
TEST_F(EngineTest, DayWindowExcludesBothBounds)
{
    punch("2010-11-02 06:59:59", "1", "正常", 1);
    punch("2010-11-02 07:00:00", "1", "正常", 1);
    punch("2010-11-02 07:00:01", "1", "正常", 1);
    punch("2010-11-02 08:00:00"); // the anchor
    punch("2010-11-02 23:59:59");
    punch("2010-11-03 00:00:00", "1", "正常", 1);
    punch("2010-11-02 08:00:00", "2"); // another employee
    slot("A", "1/2", "8:00");
    analyse();
    QStringList inWindow;
    for (const auto& r : db().query("select dksj from kqkday order by dksj").rows) inWindow << r[0].toStorageText();
    EXPECT_EQ(inWindow, (QStringList{"2010-11-02 07:00:01", "2010-11-02 08:00:00", "2010-11-02 23:59:59"}));
}

TEST_F(EngineTest, EachDayIsAnalysedOnceFromItsFirstUnanalysedPunch)
{
    workedDayShifts();
    punch("2010-11-01 07:40:00", "1", "正常", 1); // analysed before: not an anchor
    for (const char* p : {"2010-11-01 07:52:00", "2010-11-01 12:03:00", "2010-11-01 13:25:00",
                          "2010-11-01 17:41:00", "2010-11-02 08:58:00", "2010-11-02 18:05:00"})
        punch(p);
    punch("2010-11-02 12:00:00", "1", Value(), Value()); // null js: never an anchor, left alone
    analyse();
    const QStringList lines = session->progress().lines();
    EXPECT_EQ(lines.filter("打卡信息分析"), (QStringList{"d n 2010-11-01  打卡信息分析......", "d n 2010-11-02  打卡信息分析......"}));
    EXPECT_EQ(lines.first(), "正在分析打卡数据，请耐心等待......");
    EXPECT_EQ(lines.mid(1, 6), (QStringList{"", "d n 2010-11-01  打卡信息分析......", "正在分析班次......", "A",
                                            "正在标记分析结果......", ""}));
    EXPECT_EQ(lines.last(), "完成分析！");
    EXPECT_FALSE(session->progress().isVisible());
    EXPECT_EQ(rows().filter("08:58:00").join(""), "08:58:00 正常 1");
    EXPECT_EQ(rows().filter("12:00:00").join(""), "12:00:00  ");

    // A second run right after starts afresh and finds nothing left to analyse.
    engine->analyseEmployee("1");
    EXPECT_EQ(session->progress().lines(), (QStringList{"正在分析打卡数据，请耐心等待......", "完成分析！"}));
    punch("2010-11-03 08:59:00");
    engine->analyseEmployee("1");
    EXPECT_EQ(session->progress().lines().filter("打卡信息分析"), QStringList{"d n 2010-11-03  打卡信息分析......"});
}

TEST_F(EngineTest, PostPassMarksRepeatsAndCountsLeftOverMakeUps)
{
    slot("A", "1/4", "8:00");
    slot("A", "4/4", "17:30");
    punch("2010-11-01 07:50:00");
    punch("2010-11-01 07:55:00");                   // a repeat
    punch("2010-11-01 17:35:00");
    punch("2010-11-01 22:00:00", "1", "补卡", 0);   // outside every window
    punch("2010-11-01 10:00:00", "1", "abc", 0);    // another word stays
    punch("2010-11-01 10:30:00", "1", Value(), Value()); // null js stays
    analyse();
    EXPECT_EQ(rows(), (QStringList{"07:50:00 正常 1", "07:55:00 重复打卡 1", "10:00:00 abc 0", "10:30:00  ",
                                   "17:35:00 正常 1", "22:00:00 补卡 1"}));
    EXPECT_EQ(engine->caption(), "开始分析");
    EXPECT_EQ(session->punchList().sortSpec(), "dksj ASC");
    EXPECT_EQ(session->punchList().recordCount(), 6);
}

// A run that stops after a given number of days.
class StopAfterDays : public RunProgress {
public:
    explicit StopAfterDays(int days) : m_days(days) {}
    ProgressPanel& panel() override { return m_panel; }
    void employeeStarted(int n, int) override { started << n; }
    bool stopRequested() override { return ++m_asked > m_days; }
    QList<int> started;

private:
    ProgressPanel m_panel;
    int m_days, m_asked = 0;
};

// A stop is seen between days: the days before it stay whole, the rest of
// the employee's days and the leftover pass are not done, and the run ends.
TEST_F(EngineTest, StopBetweenDaysKeepsTheFinishedDays)
{
    workedDayShifts();
    for (const char* p : {"2010-11-01 07:52:00", "2010-11-01 07:53:00", "2010-11-01 12:03:00", "2010-11-02 07:58:00"})
        punch(p);
    punch("2010-11-01 07:58:00", "2");
    StopAfterDays progress(1);
    RunResult result;
    AnalysisRun::run(db(), {{"1", Value("1"), 0}, {"2", Value("2"), 1}}, RunSettings{3, 30}, progress, result);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.lastRow, 0);
    ASSERT_TRUE(result.lastDay.has_value());
    EXPECT_EQ(result.lastDay->day, "2010-11-01");
    EXPECT_EQ(progress.started, QList<int>{1});
    // No repeat marked: the leftover pass comes only after the last day.
    EXPECT_EQ(rows(), (QStringList{"07:52:00 正常 1", "07:53:00  0", "12:03:00 正常 1", "13:30:00 未打卡 1",
                                   "17:30:00 未打卡 1", "07:58:00  0"}));
    EXPECT_EQ(rows("2"), QStringList{"07:58:00  0"});
}

// In the engine, a stop asked while a run of several goes on (here as the
// second employee starts) ends it before that employee's first day.
TEST_F(EngineTest, StopInARunOfEveryoneLeavesTheRestUntouched)
{
    slot("A", "1/2", "8:00");
    punch("2010-11-01 07:58:00");
    punch("2010-11-01 07:59:00");
    punch("2010-11-01 07:58:00", "2");
    bool refused = false;
    QObject::connect(engine.get(), &AnalysisEngine::employeeStarted, engine.get(), [&](int n) {
        if (n != 2) return;
        DataSet& list = session->employeeList();
        try {
            list.moveTo(1); // another employee cannot be chosen during a run
        } catch (const CommandRefused&) {
            refused = true;
        }
        engine->toggleRun();
    });
    session->openOnShow();
    engine->analyseAll();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(engine->wasStopped());
    EXPECT_EQ(rows(), (QStringList{"07:58:00 正常 1", "07:59:00 重复打卡 1"}));
    EXPECT_EQ(rows("2"), QStringList{"07:58:00  0"});
    EXPECT_FALSE(session->isAnalysing());
    EXPECT_EQ(engine->caption(), "开始分析");
    EXPECT_FALSE(session->progress().isVisible());
    EXPECT_FALSE(session->slotSet().controlsDisabled());
    EXPECT_FALSE(session->punchList().controlsDisabled());
    EXPECT_EQ(session->employeeList().currentRow(), 1); // the list shows where the run stopped
}

TEST_F(EngineTest, FailingDayIsRolledBackAndEarlierDaysStay)
{
    slot("A", "1/2", "8:00");
    punch("2010-11-01 07:58:00");
    db().exec("insert into kqk (bm,xm,ygbh,dksj,js,nyr) values ('d','n','1','2010-11-02 07:58:00',0,'bad day')");
    session->openOnShow();
    EXPECT_THROW(engine->analyseEmployee("1"), TvError);
    EXPECT_EQ(rows(), (QStringList{"07:58:00 正常 1", "07:58:00  0"}));
    EXPECT_EQ(db().scalar("select count(*) from kqk").toInt(), 2);
    EXPECT_FALSE(session->isAnalysing());
    EXPECT_EQ(session->selection().day, "2010-11-01"); // the last day analysed
}

TEST_F(EngineTest, EligibilityMarksSlotsOfSwitchedOffShiftsAtTheDaysEnd)
{
    slot("A", "1/2", "8:00");
    slot("Z", "1/2", "9:00");
    switchRow("A", 1, ";导医组;");
    db().exec("update kqk set bm='导医组'");
    punch("2010-11-01 08:58:00");
    db().exec("update kqk set bm='导医组'");
    analyse();
    EXPECT_EQ(db().scalar("select k_g from bcmsz").toInt(), -1);
    EXPECT_EQ(slotColumn("x"), "X,");
    EXPECT_EQ(chosenShifts(), QStringList{"Z"});
    EXPECT_EQ(rows(), QStringList{"08:58:00 正常 1"});
}

} // namespace

namespace {

// After a run the selection is the last day it analysed, with that day's
// department and name; a run that analysed nothing leaves it alone.
TEST_F(EngineTest, SelectionFollowsTheLastAnalysedDay)
{
    slot("A", "1/2", "8:00");
    punch("2010-11-01 07:58:00");
    punch("2010-11-02 07:58:00");
    db().exec("update kqk set bm=' 行政部 ', xm='张三'");
    session->openOnShow();
    session->selection() = {"1", "x", "y", "z"};
    engine->analyseEmployee("1");
    const Selection& s = session->selection();
    EXPECT_EQ(QStringList({s.employeeNo, s.dept, s.name, s.day}), QStringList({"1", "行政部", "张三", "2010-11-02"}));
    session->selection() = {"1", "x", "y", "z"};
    engine->analyseEmployee("1");
    EXPECT_EQ(QStringList({s.dept, s.name, s.day}), QStringList({"x", "y", "z"}));
}

// The thresholds in force are those in qtszk when the run starts.
TEST_F(EngineTest, RunReadsTheThresholdsWhenItStarts)
{
    slot("A", "1/2", "8:00");
    punch("2010-11-01 08:05:00");
    session->openOnShow();
    db().exec("update qtszk set val='10' where name='ys'");
    engine->analyseEmployee("1");
    EXPECT_EQ(rows(), QStringList{"08:05:00 正常 1"});
}

} // namespace

namespace {

// A write that fails part way through a day (as on a full disk): that day is
// undone alone, rows it inserted included, and the days before it stay.
TEST_F(EngineTest, DayWhoseWritesFailIsUndoneAloneAndEarlierDaysStay)
{
    slot("A", "1/4", "8:00");
    slot("A", "2/4", "12:00");
    slot("A", "3/4", "13:30");
    slot("A", "4/4", "17:30");
    for (const char* p : {"2010-11-01 07:58:00", "2010-11-01 12:01:00", "2010-11-01 13:29:00", "2010-11-01 17:31:00",
                          "2010-11-02 12:01:00", "2010-11-02 13:29:00", "2010-11-02 17:31:00", "2010-11-03 07:58:00"})
        punch(p);
    // The second day first inserts a missing row for 08:00, then fails on its 12:01 punch.
    db().exec("create trigger fails before update on kqk when new.dksj like '2010-11-02%' "
              "begin select raise(fail, 'no room left'); end");
    session->openOnShow();
    try {
        engine->analyseEmployee("1");
        FAIL() << "the failing write went unnoticed";
    } catch (const TvError& e) {
        EXPECT_TRUE(e.message().contains("2010-11-02") && e.message().contains("no room left")) << e.message().toStdString();
    }
    EXPECT_EQ(rows(), (QStringList{"07:58:00 正常 1", "12:01:00 正常 1", "13:29:00 正常 1", "17:31:00 正常 1",
                                   "12:01:00  0", "13:29:00  0", "17:31:00  0", "07:58:00  0"}));
    EXPECT_EQ(session->progress().lines().filter("打卡信息分析").size(), 2);
    EXPECT_FALSE(session->isAnalysing());
    EXPECT_EQ(slotColumn("cz"), "-1,-1,-1,-1");
}

} // namespace
