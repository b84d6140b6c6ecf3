// The day model alone: plain rows in, planned writes out, no database.
#include "analysis/daymodel.h"
#include "store/datetexts.h"
#include <gtest/gtest.h>

namespace {

PunchRow punchAt(qint64 id, const char* when)
{
    PunchRow r;
    r.id = id;
    r.orderKey = id;
    r.bm = "d";
    r.xm = "n";
    r.ygbh = "1";
    r.time = *DateTime::fromIso(QString::fromLatin1(when));
    r.timed = true;
    r.dksj = r.time;
    r.js = qint64(0);
    r.nyr = r.time.toIso().left(10);
    return r;
}

SlotRow slotAt(qint64 rowid, const char* bcm, const char* dkc, const char* time)
{
    SlotRow s;
    s.rowid = rowid;
    s.bcm = QString::fromUtf8(bcm);
    s.dkc = dkc;
    s.timeText = time;
    return s;
}

// "time bz js" of each planned write, inserts marked with "+".
QStringList describe(const std::vector<PlannedWrite>& writes)
{
    QStringList out;
    for (const PlannedWrite& w : writes)
        out << QString(w.insert ? "+" : "") + w.row.time.toIso() + u' ' + w.row.bz.toText() + u' ' + w.row.js.toStorageText();
    return out;
}

class DayModelTest : public ::testing::Test {
protected:
    void SetUp() override { DateTexts::setLocale(QLocale::c()); }
    void TearDown() override { DateTexts::setLocale(QLocale::system()); }

    // Every day of the input, as a complete run analyses it.
    std::vector<PlannedWrite> runAll(RunInput in, AnalysisContext* left = nullptr)
    {
        in.employee = "1";
        in.postPassEmployee = Value("1");
        in.context.GraceMinutes = 3;
        in.context.MissingMinutes = 30;
        DayModel m(std::move(in));
        std::vector<PlannedWrite> all;
        while (m.findNextDay()) {
            m.applyEligibility();
            m.buildDayWindow();
            m.chooseShift();
            m.markDay();
            for (auto& w : m.takeWrites()) all.push_back(std::move(w));
        }
        m.markLeftovers();
        for (auto& w : m.takeWrites()) all.push_back(std::move(w));
        if (left) *left = m.context();
        return all;
    }
};

TEST_F(DayModelTest, WorkedDayPlansItsMarksAndLeavesTheContext)
{
    RunInput in;
    in.slotRows = {slotAt(1, "A", "1/4", "8:00"), slotAt(2, "A", "2/4", "12:00"), slotAt(3, "A", "3/4", "13:30"),
                   slotAt(4, "A", "4/4", "17:30"), slotAt(5, "B", "1/2", "9:00"),  slotAt(6, "B", "2/2", "18:00")};
    in.punches = {punchAt(1, "2010-11-01 07:52:00"), punchAt(2, "2010-11-01 12:03:00"), punchAt(3, "2010-11-01 13:25:00"),
                  punchAt(4, "2010-11-01 17:41:00"), punchAt(5, "2010-11-01 17:45:00")};
    AnalysisContext left;
    EXPECT_EQ(describe(runAll(in, &left)),
              (QStringList{"2010-11-01 07:52:00 正常 1", "2010-11-01 12:03:00 正常 1", "2010-11-01 13:25:00 正常 1",
                           "2010-11-01 17:45:00 正常 1", "2010-11-01 17:41:00 重复打卡 1"}));
    EXPECT_EQ(left.ChosenShift, "A");
    EXPECT_EQ(left.ProcessedDays, ";;;1 2010-11-01");
    EXPECT_EQ(left.CurrentSlot, "4/4");
}

TEST_F(DayModelTest, NightShiftMissingOffDutyIsPlannedOnTheNextDay)
{
    RunInput in;
    in.slotRows = {slotAt(1, "夜班", "2/2", "8:00"), slotAt(2, "夜班", "1/2", "20:00")};
    in.punches = {punchAt(1, "2010-11-01 19:55:00"), punchAt(2, "2010-11-01 20:05:00")};
    EXPECT_EQ(describe(runAll(in)), (QStringList{"2010-11-01 19:55:00 正常 1", "+2010-11-02 08:00:00 未打卡 1",
                                                 "2010-11-01 20:05:00 重复打卡 1"}));
}

TEST_F(DayModelTest, DaysWithoutAShiftMarkTheirPunches)
{
    RunInput in;
    in.slotRows = {slotAt(1, "A", "1/2", "8:00"), slotAt(2, "A", "2/2", "17:00")};
    in.punches = {punchAt(1, "2010-11-01 08:01:00"), punchAt(2, "2010-11-02 03:00:00")};
    // One hit of two slots is 0.5, not above 0.6: each day has no shift.
    EXPECT_EQ(describe(runAll(in)), (QStringList{"2010-11-01 08:01:00 ??? 1", "2010-11-02 03:00:00 ??? 1"}));
}

} // namespace
