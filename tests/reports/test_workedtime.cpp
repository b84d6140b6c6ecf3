// Worked hours and overtime: one day's figures from its shift and window, and
// the month's totals from what the analysis recorded.
#include "analysis/enginefixture.h"
#include "archive/moveout.h"
#include "reports/monthsheet.h"
#include "reports/workedtime.h"
#include "review/corrections.h"
#include "session/dayshifts.h"
#include "store/database.h"

namespace {

// The four slot times are in seconds since midnight: 8:00, 12:00, 13:30 and 17:30. Each working
// pair spans 240 minutes, 480 for the day.
std::vector<ShiftSlot> dayShift()
{
    return {{"1/4", 1, 8 * 3600}, {"2/4", 2, 12 * 3600}, {"3/4", 3, 13 * 3600 + 1800}, {"4/4", 4, 17 * 3600 + 1800}};
}

// The out slot at 8:00 lies before the in slot at 20:00, so it falls on the next morning: 12
// hours, or 720 minutes.
std::vector<ShiftSlot> nightShift() { return {{"1/2", 1, 20 * 3600}, {"2/2", 2, 8 * 3600}}; }

// One day's input and the expected DayTime: minutes worked, then workday overtime, then rest-day
// overtime, all in minutes. unit is the overtime rounding unit.
struct Case {
    const char* what;
    std::vector<ShiftSlot> shiftSlots;
    std::vector<std::pair<const char*, const char*>> punches; // "yyyy-MM-dd HH:mm:ss", status
    bool restDay;
    bool afternoonOff;
    int unit;
    DayTime expected;
};

TEST(WorkedTime, OneDaysWorkedTimeAndOvertime)
{
    // Punch seconds are dropped before counting. 8:10:59 to 11:50 is 220 minutes, and 18:47:59 is
    // 77 minutes past 17:30, which unit 1 keeps and unit 30 rounds down to 60. In the first case
    // 7:40 and 12:05 are capped at 8:00 and 12:00, and 19:10 is 100 minutes over, rounded down to
    // 90.
    const Case cases[] = {
        {"early in, late out: capped at the slots, overtime from the last",
         dayShift(),
         {{"2010-11-01 07:40:00", "正常"}, {"2010-11-01 12:05:00", "正常"}, {"2010-11-01 13:20:00", "正常"},
          {"2010-11-01 19:10:00", "正常"}},
         false, false, 30, {480, 90, 0}},
        {"late in, early out: from the punches",
         dayShift(),
         {{"2010-11-01 08:10:59", "迟到"}, {"2010-11-01 11:50:00", "早退"}, {"2010-11-01 13:30:00", "正常"},
          {"2010-11-01 17:30:00", "正常"}},
         false, false, 30, {220 + 240, 0, 0}},
        {"overtime under the threshold", dayShift(),
         {{"2010-11-01 07:55:00", "正常"}, {"2010-11-01 12:00:00", "正常"}, {"2010-11-01 13:30:00", "正常"},
          {"2010-11-01 17:59:59", "正常"}},
         false, false, 30, {480, 0, 0}},
        {"rounded down to 30", dayShift(),
         {{"2010-11-01 07:55:00", "正常"}, {"2010-11-01 12:00:00", "正常"}, {"2010-11-01 13:30:00", "正常"},
          {"2010-11-01 17:35:00", "正常"}, {"2010-11-01 18:47:59", "重复打卡"}},
         false, false, 30, {480, 60, 0}},
        {"exact minutes with unit 1", dayShift(),
         {{"2010-11-01 07:55:00", "正常"}, {"2010-11-01 12:00:00", "正常"}, {"2010-11-01 13:30:00", "正常"},
          {"2010-11-01 18:47:59", "正常"}},
         false, false, 1, {480, 77, 0}},
        {"night shift across midnight", nightShift(),
         {{"2010-11-01 19:50:00", "正常"}, {"2010-11-02 08:30:00", "正常"}}, false, false, 30, {720, 30, 0}},
        {"a missed pair counts nothing", dayShift(),
         {{"2010-11-01 08:00:00", "未打卡"}, {"2010-11-01 12:02:00", "正常"}, {"2010-11-01 13:28:00", "正常"},
          {"2010-11-01 17:31:00", "正常"}},
         false, false, 30, {240, 0, 0}},
        {"a make-up punch counts at its slot time", dayShift(),
         {{"2010-11-01 08:00:00", "补卡"}, {"2010-11-01 12:02:00", "正常"}, {"2010-11-01 13:28:00", "正常"},
          {"2010-11-01 17:31:00", "正常"}},
         false, false, 30, {480, 0, 0}},
        {"afternoon off: the morning's work, no overtime", dayShift(),
         {{"2010-11-01 07:58:00", "正常"}, {"2010-11-01 12:01:00", "正常"}, {"2010-11-01 19:00:00", "重复打卡"}},
         false, true, 30, {240, 0, 0}},
        {"a rest-day stint, with or without a shift", {},
         {{"2010-11-06 09:02:30", "???"}, {"2010-11-06 15:40:10", "???"}}, true, false, 30, {0, 0, 390}},
        {"a rest day of one punch", dayShift(), {{"2010-11-06 09:02:30", "正常"}}, true, false, 30, {0, 0, 0}},
        {"no shift on a workday", {}, {{"2010-11-01 09:00:00", "???"}, {"2010-11-01 19:00:00", "???"}}, false, false, 30, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        DayTimeInput in;
        // The day is midnight of the first punch's date. For the night shift, the next morning's
        // punch still belongs to the 1st.
        in.day = *DateTime::fromIso(QString::fromLatin1(c.punches.front().first).left(10) + QStringLiteral(" 00:00:00"));
        const ShiftPlan plan = planShift(c.shiftSlots);
        // planShift runs even on an empty slot list, but shift is only set when there are slots,
        // which is how the rest-day and no-shift cases pass no shift.
        if (!c.shiftSlots.empty()) in.shift = &plan;
        std::vector<WindowPunch> punches;
        for (const auto& [time, bz] : c.punches) punches.push_back({*DateTime::fromIso(QString::fromLatin1(time)), QString::fromUtf8(bz), 1});
        // The input holds raw pointers into punches and plan, so both must stay alive until
        // computeDayTime returns; as locals of the same iteration, they do.
        in.punches = punches.data();
        in.punchCount = punches.size();
        in.restDay = c.restDay;
        in.afternoonOff = c.afternoonOff;
        // Only the unit is set; every other overtime setting keeps its default.
        OvertimeSettings settings;
        settings.unitMinutes = c.unit;
        const DayTime got = computeDayTime(in, settings);
        EXPECT_EQ(got.workedMinutes, c.expected.workedMinutes) << c.what;
        EXPECT_EQ(got.workdayOvertime, c.expected.workdayOvertime) << c.what;
        EXPECT_EQ(got.restDayOvertime, c.expected.restDayOvertime) << c.what;
    }
}

// Through a run: the day's shift is recorded, the sheet sums the days (each
// rounded first) under the settings of the moment, and cancelling a day's
// analysis takes its shift and its hours away.
TEST_F(EngineTest, TheSheetSumsTheAnalysedDaysAndACancelClearsADay)
{
    workedDayShifts();
    // Both workdays run 07:55 to 18:20. The worked time is capped at 480 minutes each, leaving 50
    // minutes past the 17:30 slot.
    for (const char* day : {"2010-11-01", "2010-11-02"})
        for (const char* t : {"07:55:00", "12:05:00", "13:25:00", "18:20:00"})
            punch(QStringLiteral("%1 %2").arg(day, t).toLatin1().constData());
    punch("2010-11-06 10:00:00"); // a Saturday
    punch("2010-11-06 14:45:00");
    analyse();
    // Three days are recorded: the two workdays and the Saturday.
    const std::vector<DayShift> recorded = DayShifts::between(db(), QDate(2010, 11, 1), QDate(2010, 11, 30));
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].shift, "A");
    EXPECT_EQ(recorded[0].windowFrom, *DateTime::fromIso("2010-11-01 06:55:00"));

    auto totals = [&] {
        const MonthSheet s = MonthSheet::compute(db(), 2010, 11);
        const auto& t = s.rows().front().totals;
        return std::vector<double>{t[WorkedMinutes], t[WorkdayOvertime], t[RestDayOvertime]};
    };
    // 50 minutes a workday rounds to 30 each (60, not the 90 of 100 rounded once); 4:45 on Saturday to 4:30.
    EXPECT_EQ(totals(), (std::vector<double>{960, 60, 270}));
    const QStringList line = MonthSheet::compute(db(), 2010, 11).toTsv().split(u'\n')[1].split(u'\t');
    EXPECT_EQ(line.mid(line.size() - 3), (QStringList{"16.00", "1.00", "4.50"}));
    // With a threshold of 60 and a unit of 1, each workday's 50 minutes falls under the threshold
    // and Saturday's 285 minutes count exactly. The stored days are simply re-summed.
    OvertimeSettings::store(db(), {60, 1}); // no new analysis needed
    EXPECT_EQ(totals(), (std::vector<double>{960, 0, 285}));
    const QString tip = MonthSheet::cellTooltip(MonthSheet::compute(db(), 2010, 11).rows().front().days[0]);
    EXPECT_TRUE(tip.endsWith(QStringLiteral("班次：A　出勤工时 8:00"))) << tip.toStdString();

    CorrectionTarget t;
    t.ygbh = Value("1");
    t.day = QStringLiteral("2010-11-02");
    // Cancelling the 2nd removes its recorded shift and its 480 minutes; the 1st and the Saturday
    // remain.
    Corrections(db()).cancelDay(t);
    EXPECT_EQ(DayShifts::between(db(), QDate(2010, 11, 1), QDate(2010, 11, 30)).size(), 2u);
    EXPECT_EQ(totals(), (std::vector<double>{480, 0, 285}));
    t.day = QStringLiteral("2010-11-01");
    // The lowest id among the 1st's records, so only one row is cancelled.
    t.row = db().scalar("select min(id) from kqk where nyr='2010-11-01'").toInt();
    Corrections(db()).cancelRow(t); // a single row leaves the shift
    EXPECT_EQ(DayShifts::between(db(), QDate(2010, 11, 1), QDate(2010, 11, 30)).size(), 2u);
    analyse(); // the day again, and the 2nd: each once, the latest record read
    const std::vector<DayShift> again = DayShifts::between(db(), QDate(2010, 11, 1), QDate(2010, 11, 30));
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].day, QDate(2010, 11, 1));
    EXPECT_EQ(again[1].day, QDate(2010, 11, 2));
    // Cancelling the person clears every recorded day in the month.
    Corrections(db()).cancelPerson(t);
    EXPECT_TRUE(DayShifts::between(db(), QDate(2010, 11, 1), QDate(2010, 11, 30)).empty());

    // Moved out with the records they were analysed from.
    analyse();
    EXPECT_EQ(DayShifts::between(db(), QDate(2010, 11, 1), QDate(2010, 11, 30)).size(), 3u);
    // The records move out and their day shifts go with them.
    Archive::moveOutRecords(db());
    EXPECT_TRUE(DayShifts::between(db(), QDate(2010, 11, 1), QDate(2010, 11, 30)).empty());
}

TEST(OvertimeCli, ShowsAndSetsWithinTheRanges)
{
    TempDb t;
    t.db();
    t.database.reset();
    // The defaults print as tab-separated lines, threshold first and then unit, both at 30.
    CliResult r = runCli(t.dir(), {"overtime"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith("threshold\t30\t")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nunit\t30\t"));
    // 0 and 1 are the lowest values of the two ranges, and both are accepted.
    r = runCli(t.dir(), {"overtime", "--threshold", "0", "--unit", "1"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("threshold\t0\t"));
    struct Refusal {
        QStringList args;
        int status;
        const char* says;
    };
    // Out-of-range and non-integer values exit with status 1 and name the range: threshold 0 to
    // 600, unit 1 to 240. A missing value or an unknown option exits with status 2 and says what
    // is expected.
    const Refusal refusals[] = {
        {{"--threshold", "601"}, 1, "0 到 600"}, {{"--unit", "0"}, 1, "1 到 240"}, {{"--unit", "241"}, 1, "1 到 240"},
        {{"--threshold", "-1"}, 1, "0 到 600"},  {{"--unit", "1.5"}, 1, "1 到 240"}, {{"--unit"}, 2, "needs"},
        {{"--rounding", "5"}, 2, "--threshold and --unit"},
    };
    for (const Refusal& f : refusals) {
        r = runCli(t.dir(), QStringList{"overtime"} + f.args);
        EXPECT_EQ(r.status, f.status) << f.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(f.says))) << r.err.toStdString();
    }
    // None of the refused calls changed the stored unit of 1.
    EXPECT_TRUE(runCli(t.dir(), {"overtime"}).out.contains("\nunit\t1\t"));
}

} // namespace
