// The day model alone: plain rows in, rows and planned writes out, no database.
#include "analysis/daymodel.h"
#include "store/datetexts.h"
#include <gtest/gtest.h>
#include <QTime>
#include <algorithm>

namespace {

// Builds one timed punch for employee "1" with bm "d" and xm "n". The id doubles as orderKey, and
// dksj repeats the parsed time. nyr is the first ten characters of the ISO text, so "2010-11-01
// 07:52:00" gives nyr "2010-11-01". bz defaults to an empty Value, the state of a punch that no
// pass has marked yet.
PunchRow punchAt(qint64 id, const char* when, Value bz = Value())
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
    r.bz = bz;
    // js starts at 0, so an untouched punch prints as "08:30:01  0": an empty bz between two
    // spaces, then the 0.
    r.js = qint64(0);
    r.nyr = r.time.toIso().left(10);
    return r;
}

// The slot keeps its time as written, e.g. "8:00" or "13:30", and its code, e.g. "1/4", unchanged
// for the model to read.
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
    // A dayShift write holds no punch row. It names the day, the chosen shift ("none" when the
    // shift is null) and the window start. In these tests the window starts one hour before the
    // day's first punch, so 07:52 gives "from 2010-11-01 06:52:00".
    for (const PlannedWrite& w : writes)
        if (w.dayShift) out << QStringLiteral("= %1 %2 from %3").arg(w.day.toIso().left(10), w.shift.isNull() ? QStringLiteral("none") : w.shift.toText(), w.windowFrom.toIso());
        else out << QString(w.insert ? "+" : "") + w.row.time.toIso() + u' ' + w.row.bz.toText() + u' ' + w.row.js.toStorageText();
    return out;
}

// The punches with the writes applied, by time: "HH:mm:ss bz js", the date
// in front for a row not on 2010-11-01.
QStringList rowsAfter(std::vector<PunchRow> rows, const std::vector<PlannedWrite>& writes)
{
    // Writes are applied in the order planned. Inserts are appended. Any other write copies only
    // bz and js onto the row with the same id and leaves its time in place.
    for (const PlannedWrite& w : writes) {
        if (w.insert) {
            rows.push_back(w.row);
            continue;
        }
        for (PunchRow& r : rows)
            if (r.id == w.row.id) {
                r.bz = w.row.bz;
                r.js = w.row.js;
            }
    }
    // stable_sort keeps rows of equal time in their current order, so an inserted row at the same
    // second as an existing punch follows it.
    std::stable_sort(rows.begin(), rows.end(), [](const PunchRow& a, const PunchRow& b) { return a.time < b.time; });
    QStringList out;
    for (const PunchRow& r : rows) {
        const QString iso = r.time.toIso();
        // mid(11) drops the date from the ISO text, so "2010-11-01 08:00:00" becomes "08:00:00".
        // Other days keep the date, as in "2010-11-02 08:00:00 未打卡 1".
        out << (iso.startsWith("2010-11-01") ? iso.mid(11) : iso) + u' ' + r.bz.toText() + u' ' + r.js.toStorageText();
    }
    return out;
}

class DayModelTest : public ::testing::Test {
protected:
    // Date texts use the C locale during each test and the system locale again afterwards, so the
    // expected texts do not depend on the machine running them.
    void SetUp() override { DateTexts::setLocale(QLocale::c()); }
    void TearDown() override { DateTexts::setLocale(QLocale::system()); }

    // Employee "1" matches the ygbh that punchAt gives every punch. grace and missing are minutes:
    // with grace 3, a punch at 08:02:59 for an 8:00 slot is normal, and one at 08:03:30 is late by
    // 3.
    static RunInput input(std::vector<SlotRow> slotList, std::vector<PunchRow> punches, int grace = 3, int missing = 30)
    {
        RunInput in;
        in.employee = "1";
        in.postPassEmployee = Value("1");
        in.settings = {grace, missing};
        in.slotRows = std::move(slotList);
        in.punches = std::move(punches);
        return in;
    }

    // Every day of the input, as a complete run analyses it, the leftover pass last.
    std::vector<PlannedWrite> runAll(RunInput in)
    {
        // Days are analysed until findNextDay finds none, and only then does markLeftovers run.
        // Its writes therefore come after every day's writes, as in the first test, where the
        // "重复打卡" row follows the day's shift entry.
        DayModel m(std::move(in));
        std::vector<PlannedWrite> all;
        while (analyseNextDay(m, all)) {}
        m.markLeftovers();
        for (auto& w : m.takeWrites()) all.push_back(std::move(w));
        m_lines += m.takeLines();
        return all;
    }

    // The first day alone, without the leftover pass: what its slots did.
    QStringList firstDay(const RunInput& in)
    {
        // Only the first day is analysed and no leftover pass follows, so punches its slots did
        // not claim keep an empty bz and js 0 in the result.
        DayModel m(in);
        std::vector<PlannedWrite> writes;
        analyseNextDay(m, writes);
        return rowsAfter(in.punches, writes);
    }

    bool analyseNextDay(DayModel& m, std::vector<PlannedWrite>& writes)
    {
        // Each day runs findNextDay, applyEligibility, buildDayWindow, chooseShift and markDay in
        // that order, then hands over its writes and progress lines. The method returns false when
        // no day is left.
        if (!m.findNextDay()) return false;
        m.applyEligibility();
        m.buildDayWindow();
        m.chooseShift();
        m.markDay();
        for (auto& w : m.takeWrites()) writes.push_back(std::move(w));
        m_lines += m.takeLines();
        return true;
    }

    // Progress lines of every day this fixture analyses, in order, including those of the leftover
    // pass in runAll.
    QStringList m_lines;
};

// Slot A's four times match the first four punches. 17:41 and 17:45 both answer the 17:30 slot:
// the later one is claimed, and the leftover pass marks 17:41 as a repeat. The progress lines are
// an empty line, a header built from "d", "n" and the date, then the chosen shift.
TEST_F(DayModelTest, WorkedDayPlansItsMarksAndTheRepeatLast)
{
    const RunInput in = input({slotAt(1, "A", "1/4", "8:00"), slotAt(2, "A", "2/4", "12:00"), slotAt(3, "A", "3/4", "13:30"),
                               slotAt(4, "A", "4/4", "17:30"), slotAt(5, "B", "1/2", "9:00"), slotAt(6, "B", "2/2", "18:00")},
                              {punchAt(1, "2010-11-01 07:52:00"), punchAt(2, "2010-11-01 12:03:00"),
                               punchAt(3, "2010-11-01 13:25:00"), punchAt(4, "2010-11-01 17:41:00"),
                               punchAt(5, "2010-11-01 17:45:00")});
    EXPECT_EQ(describe(runAll(in)),
              (QStringList{"2010-11-01 07:52:00 正常 1", "2010-11-01 12:03:00 正常 1", "2010-11-01 13:25:00 正常 1",
                           "2010-11-01 17:45:00 正常 1", "= 2010-11-01 A from 2010-11-01 06:52:00",
                           "2010-11-01 17:41:00 重复打卡 1"}));
    EXPECT_EQ(m_lines, (QStringList{"", "d n 2010-11-01  打卡信息分析......", "A"}));
}

TEST_F(DayModelTest, NightShiftMissingOffDutyIsPlannedOnTheNextDay)
{
    // The 2/2 slot at 8:00 lies before its 1/2 slot at 20:00, so it answers the next day. With no
    // punch on 2010-11-02, an insert marked "未打卡" is planned there. 20:05 is not claimed by the
    // on-duty slot, which takes the earlier 19:55, so the leftover pass marks it.
    const RunInput in = input({slotAt(1, "夜班", "2/2", "8:00"), slotAt(2, "夜班", "1/2", "20:00")},
                              {punchAt(1, "2010-11-01 19:55:00"), punchAt(2, "2010-11-01 20:05:00")});
    EXPECT_EQ(describe(runAll(in)), (QStringList{"2010-11-01 19:55:00 正常 1", "+2010-11-02 08:00:00 未打卡 1",
                                                 "= 2010-11-01 夜班 from 2010-11-01 18:55:00",
                                                 "2010-11-01 20:05:00 重复打卡 1"}));
}

TEST_F(DayModelTest, DaysWithoutAShiftMarkTheirPunches)
{
    // One hit of two slots is 0.5, not above 0.6: each day has no shift.
    const RunInput in = input({slotAt(1, "A", "1/2", "8:00"), slotAt(2, "A", "2/2", "17:00")},
                              {punchAt(1, "2010-11-01 08:01:00"), punchAt(2, "2010-11-02 03:00:00")});
    EXPECT_EQ(describe(runAll(in)), (QStringList{"2010-11-01 08:01:00 ??? 1", "= 2010-11-01 none from 2010-11-01 07:01:00",
                                                 "2010-11-02 03:00:00 ??? 1", "= 2010-11-02 none from 2010-11-02 02:00:00"}));
    // One progress line containing "no" per shiftless day.
    EXPECT_EQ(m_lines.filter("no").size(), 2);
}

// One shift of one slot is chosen whenever the day has a punch: each case
// shows what that slot's evaluator makes of the day's punches.
struct SlotCase {
    const char* name;
    const char* code;
    const char* slotTime;
    std::vector<const char*> punches; // times on 2010-11-01; the first opens the day
    QStringList expected;            // rows after the day, by time
    // Minutes, with the same defaults as input().
    int grace = 3, missing = 30;
};

class SlotEvaluation : public DayModelTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotEvaluation, ClaimsMarksOrInserts)
{
    const SlotCase& c = GetParam();
    std::vector<PunchRow> punches;
    // size() is read before each push_back, so ids run 1, 2, … in list order.
    for (const char* p : c.punches) punches.push_back(punchAt(qint64(punches.size()) + 1, (QByteArray("2010-11-01 ") + p).constData()));
    EXPECT_EQ(firstDay(input({slotAt(1, "A", c.code, c.slotTime)}, punches, c.grace, c.missing)), c.expected);
}

// For an 8:00 on-duty slot with grace 3 and missing 30: 04:00:01 is claimed and 03:59:59 is not;
// 08:02:59 is normal, 08:03:30 is late 3, and 08:30:01 is left unclaimed while a "未打卡" row is
// inserted at 8:00. For 17:30 off-duty: 17:29:01 is normal, 17:28:59 is "早退 1", and 16:59:59 is
// unclaimed. Minutes round down, but less than a minute counts as 1: 08:00:40 with grace 0 is late
// 1.
const SlotCase Cases[] = {
    {"onTimeEarly", "1/4", "8:00", {"07:10:00"}, {"07:10:00 正常 1"}},
    {"withinGrace", "1/4", "8:00", {"08:02:59"}, {"08:02:59 正常 1"}},
    {"late3", "1/4", "8:00", {"08:03:30"}, {"08:03:30 迟到 3"}},
    {"late29", "1/2", "8:00", {"08:29:30"}, {"08:29:30 迟到 29"}},
    {"pastMissing", "1/4", "8:00", {"08:30:01"}, {"08:00:00 未打卡 1", "08:30:01  0"}},
    {"beforeWindow", "1/4", "8:00", {"03:59:59"}, {"03:59:59  0", "08:00:00 未打卡 1"}},
    {"windowStart", "1/4", "8:00", {"04:00:01"}, {"04:00:01 正常 1"}},
    {"underAMinuteCountsOne", "1/4", "8:00", {"08:00:40"}, {"08:00:40 迟到 1"}, 0, 30},
    {"missingNotAboveGrace", "1/4", "8:00", {"08:09:00"}, {"08:09:00 正常 1"}, 10, 10},
    {"earliestClaimed", "1/4", "8:00", {"07:50:00", "07:55:00"}, {"07:50:00 正常 1", "07:55:00  0"}},
    {"thirdSlotTwoHours", "3/4", "13:30", {"11:30:00", "11:30:01"}, {"11:30:00  0", "11:30:01 正常 1"}},
    {"oneOfOneMissing", "1/1", "8:00", {"02:00:00"}, {"02:00:00  0", "08:00:00 未打卡 1"}},
    {"oneOfOneLate", "1/1", "8:00", {"08:10:00"}, {"08:10:00 迟到 10"}},
    {"offOnTime", "4/4", "17:30", {"17:29:01"}, {"17:29:01 正常 1"}},
    {"offEarly1", "4/4", "17:30", {"17:28:59"}, {"17:28:59 早退 1"}},
    {"offEarly29", "4/4", "17:30", {"17:00:30"}, {"17:00:30 早退 29"}},
    {"offBeforeWindow", "4/4", "17:30", {"16:59:59"}, {"16:59:59  0", "17:30:00 未打卡 1"}},
    {"offLateStillNormal", "4/4", "17:30", {"21:29:00"}, {"21:29:00 正常 1"}},
    {"latestClaimed", "4/4", "17:30", {"17:35:00", "17:40:00"}, {"17:35:00  0", "17:40:00 正常 1"}},
    {"secondOfFourEarliest", "2/4", "12:00", {"12:01:00", "12:05:00"}, {"12:01:00 正常 1", "12:05:00  0"}},
    {"secondOfFourTwoHours", "2/4", "12:00", {"14:00:00"}, {"12:00:00 未打卡 1", "14:00:00  0"}},
    {"unknownCodePassedOver", "5/5", "9:00", {"08:58:00"}, {"08:58:00  0"}},
};

// Each instance is named after its case, so a failure reads e.g.
// Evaluators/SlotEvaluation.ClaimsMarksOrInserts/late3.
INSTANTIATE_TEST_SUITE_P(Evaluators, SlotEvaluation, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DayModelTest, MakeUpPunchIsCountedWhateverItsTime)
{
    // At 08:20, twenty minutes past an 8:00 slot with grace 3, a plain punch would be marked late
    // 20. The "补卡" mark is kept instead, with js 1.
    const RunInput in = input({slotAt(1, "A", "1/4", "8:00")}, {punchAt(1, "2010-11-01 08:20:00", "补卡")});
    EXPECT_EQ(firstDay(in), QStringList{"08:20:00 补卡 1"});
}

// A night shift's "2/2" slot less than three hours after its "1/2" slot
// answers the next day's punch; from three hours on, the same day's.
struct OvernightCase {
    const char* onDuty;
    const char* offDuty;
    bool nextDay;
};

class Overnight : public DayModelTest, public ::testing::WithParamInterface<OvernightCase> {};

TEST_P(Overnight, OffDutySlotLessThanThreeHoursAfterOnDutyMovesToTheNextDay)
{
    const auto& c = GetParam();
    // The on-duty punch falls on its slot time and the off-duty punch one minute after its slot;
    // both are within the normal bands of the slot cases. A copy of the off-duty punch on
    // 2010-11-02 shows which day the slot answered.
    const QString off = QTime::fromString(QString::fromLatin1(c.offDuty), "H:mm").addSecs(60).toString("HH:mm:ss");
    const QString on = QTime::fromString(QString::fromLatin1(c.onDuty), "H:mm").toString("HH:mm:ss");
    const RunInput in = input({slotAt(1, "N", "1/2", c.onDuty), slotAt(2, "N", "2/2", c.offDuty)},
                              {punchAt(1, qPrintable("2010-11-01 " + on)), punchAt(2, qPrintable("2010-11-01 " + off)),
                               punchAt(3, qPrintable("2010-11-02 " + off))});
    const QStringList rows = firstDay(in);
    EXPECT_TRUE(rows.contains(on + " 正常 1")) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.contains(c.nextDay ? "2010-11-02 " + off + " 正常 1" : off + " 正常 1")) << rows.join(", ").toStdString();
}

// The off-duty time minus the on-duty time decides. 10:30 is 2.5 hours after 8:00 and moves to the
// next day. 11:00 is exactly three hours and stays. 8:00 after 20:00 gives a negative difference,
// so it moves too.
INSTANTIATE_TEST_SUITE_P(Rule, Overnight,
                         ::testing::Values(OvernightCase{"20:00", "8:00", true}, OvernightCase{"8:00", "17:00", false},
                                           OvernightCase{"8:00", "11:30", false}, OvernightCase{"8:00", "11:00", false},
                                           OvernightCase{"8:00", "10:30", true}));

// Eligibility: each shift's switch from its default and the exception list,
// by the day's department, or by name and number run together.
struct EligibilityCase {
    const char* name;
    const char* dept;
    const char* person;
    const char* number;
    // The shift's default switch. After applyEligibility, kg holds this value, or its negation
    // when the day matches a key in but; the zero and empty defaults therefore stay as they are.
    Value mrk;
    // Keys between semicolons: a department, or a name and number written together.
    const char* but;
    Value expectedKg;
    // The x expected on A's first slot, "X" in these cases exactly when kg ends at -1.
    const char* expectedX;
};

class Eligibility : public DayModelTest, public ::testing::WithParamInterface<EligibilityCase> {};

TEST_P(Eligibility, SwitchFollowsDefaultAndExceptions)
{
    const auto& c = GetParam();
    RunInput in = input({slotAt(1, "A", "1/2", "8:00"), slotAt(2, "A", "2/2", "17:00"), slotAt(3, "Z", "1/2", "9:00")},
                        {punchAt(1, "2010-11-01 08:58:00")});
    // Only the punch's bm, xm and ygbh vary from case to case; the slot and switch rows stay
    // fixed, so the matching alone decides.
    in.employee = QString::fromUtf8(c.number);
    PunchRow& p = in.punches[0];
    p.bm = QString::fromUtf8(c.dept);
    p.xm = QString::fromUtf8(c.person);
    p.ygbh = in.employee;
    SwitchRow s;
    s.rowid = 1;
    // kg starts at 0, so the emptyDefault case ending null shows that kg is set from mrk rather
    // than left as it was.
    s.kg = s.storedKg = qint64(0);
    s.mrk = c.mrk;
    s.but = QString::fromUtf8(c.but);
    s.bcm = "A"; // Z has no switch row: never off
    in.switches = {s};
    DayModel m(in);
    ASSERT_TRUE(m.findNextDay());
    m.applyEligibility();
    EXPECT_EQ(m.switches()[0].kg.toStorageText(), c.expectedKg.toStorageText());
    EXPECT_EQ(m.switches()[0].kg.isNull(), c.expectedKg.isNull());
    EXPECT_EQ(m.slotRows()[0].x, QString::fromLatin1(c.expectedX));
    EXPECT_EQ(m.slotRows()[2].x, "");
}

// Matching is by containment. The department "导医" is found inside ";导医组;", and a name-and-number
// key that is part of a longer listed key also matches. In emptyDeptOnlyKey, the empty department
// does not match through the ";;" in the list.
const EligibilityCase EligibilityCases[] = {
    {"deptOff", "导医组", "张三", "213", 1, ";导医组;", -1, "X"},
    {"otherDeptOn", "行政部", "张三", "213", 1, ";导医组;", 1, ""},
    {"nameNumberOn", "行政部", "张三", "213", -1, ";张三213;", 1, ""},
    {"deptInsideLongerText", "导医", "李四", "9", 1, ";导医组;", -1, "X"},
    {"keyInsideLongerNumber", "", "张三", "21", 1, ";张三213;", -1, "X"},
    {"emptyDeptOnlyKey", "", "王五", "7", -1, ";;导医组;", -1, "X"},
    {"zeroDefaultStaysOn", "导医组", "张三", "213", 0, ";导医组;", 0, ""},
    {"emptyDefault", "导医组", "张三", "213", Value(), ";导医组;", Value(), ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, Eligibility, ::testing::ValuesIn(EligibilityCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
