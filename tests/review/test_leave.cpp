// Leave on the calendar: what may be registered, how a half day changes the
// day's analysis, and how the monthly sheet marks and counts it.
#include "analysis/enginefixture.h"
#include "reports/monthsheet.h"
#include "review/leaveregister.h"
#include "store/database.h"

namespace {

// Helpers over the engine fixture: entry builds a LeaveEntry from texts, add registers one,
// dayPunches records punches for a day, and rowsOn reads a day's kqk rows back as text.
class LeaveTest : public EngineTest {
protected:
    LeaveEntry entry(const char* ygbh, const char* type, const char* from, const char* to,
                     LeaveHalf half = LeaveHalf::All)
    {
        LeaveEntry e;
        e.ygbh = QString::fromUtf8(ygbh);
        // An unknown type name becomes -1 and an unparsable date becomes a null QDate, so bad
        // input reaches the register as given.
        e.type = LeaveTypes::fromName(QString::fromUtf8(type)).value_or(-1);
        e.from = QDate::fromString(QString::fromLatin1(from), Qt::ISODate);
        e.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
        e.half = half;
        return e;
    }
    LeaveEntry add(const LeaveEntry& e) { return LeaveRegister(db()).add(e); }
    void dayPunches(const char* day, std::initializer_list<const char*> times, const char* ygbh = "1")
    {
        for (const char* t : times) punch(QStringLiteral("%1 %2").arg(day, t).toLatin1().constData(), ygbh);
    }
    // "time bz js" of the rows dated that day, by time.
    QStringList rowsOn(const char* day, const char* ygbh = "1")
    {
        QStringList out;
        // mid(11) keeps the time of "2010-11-01 08:00:00", giving "08:00:00"; an empty bz leaves
        // two spaces, as in "13:25:00  0".
        for (const auto& r : db().query("select dksj,bz,js from kqk where ygbh=:y and nyr=:d order by dksj, id",
                                        {{":y", ygbh}, {":d", day}}).rows)
            out << r[0].toStorageText().mid(11) + u' ' + r[1].toText() + u' ' + r[2].toStorageText();
        return out;
    }
};

TEST_F(LeaveTest, RefusalsNameTheReasonAndWriteNothing)
{
    punch("2010-11-01 08:00:00");
    const LeaveEntry first = add(entry("1", "事假", "2010-11-08", "2010-11-10"));
    const LeaveEntry morning = add(entry("1", "病假", "2010-11-15", "2010-11-15", LeaveHalf::Am));
    struct Case {
        LeaveEntry e;
        QString says;
    };
    // Each case pairs a refused entry with text its message must contain. The cases are an unknown
    // type, whose message lists the allowed ones, an end before the start, a half day over two
    // days and an unknown number. The last three are overlaps whose messages cite the entry they
    // collide with.
    const Case cases[] = {
        {entry("1", "休假", "2010-11-01", "2010-11-01"), "事假、病假、年假、调休、婚假、产假、丧假、出差、外出"},
        {entry("1", "事假", "2010-11-03", "2010-11-02"), "晚于结束日期"},
        {entry("1", "事假", "2010-11-02", "2010-11-03", LeaveHalf::Pm), "只能是一天"},
        {entry("9", "事假", "2010-11-02", "2010-11-02"), "没有编号为 9 的人员"},
        {entry("1", "年假", "2010-11-10", "2010-11-12"), QStringLiteral("第 %1 条").arg(first.id)},
        {entry("1", "年假", "2010-11-15", "2010-11-15"), QStringLiteral("第 %1 条").arg(morning.id)},
        {entry("1", "年假", "2010-11-15", "2010-11-15", LeaveHalf::Am), QStringLiteral("第 %1 条").arg(morning.id)},
    };
    for (const Case& c : cases) {
        try {
            // Behind a good entry: the refusal takes the whole batch back.
            LeaveRegister(db()).add({entry("1", "事假", "2010-11-22", "2010-11-22"), c.e});
            ADD_FAILURE() << "accepted: " << c.says.toStdString();
        } catch (const CommandRefused& e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.what();
        }
        // Two is the count of first and morning alone, so neither the refused entry nor the good
        // 22nd entry ahead of it was kept.
        EXPECT_EQ(LeaveBook::entries(db()).size(), 2u) << c.says.toStdString();
    }
    // The other half of a day is no overlap; an archived employee may take leave.
    add(entry("1", "事假", "2010-11-15", "2010-11-15", LeaveHalf::Pm));
    // Employee 4 exists only in kqkend, yet may take leave.
    db().exec("insert into kqkend (bm,xm,ygbh,dksj,nyr) values ('d','丁四','4','2010-10-01 08:00:00','2010-10-01')");
    add(entry("4", "婚假", "2010-11-01", "2010-11-03"));
    EXPECT_EQ(LeaveBook::entries(db()).size(), 4u);

    // One unknown id refuses the whole removal, so first stays too.
    EXPECT_THROW(LeaveRegister(db()).remove({first.id, 999}), CommandRefused);
    EXPECT_EQ(LeaveBook::entries(db()).size(), 4u);
    LeaveRegister(db()).remove({first.id, morning.id});
    EXPECT_EQ(LeaveBook::entries(db()).size(), 2u);
}

// The half of the slots a half day covers answer no punch and miss none.
TEST_F(LeaveTest, AHalfDayTakesItsSlotsOutOfTheDaysWalk)
{
    workedDayShifts();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> shiftSlots; // empty: the four-slot shift A
        LeaveHalf half;
        std::initializer_list<const char*> punches;
        QStringList expected;
    };
    const Case cases[] = {
        {"morning off", {}, LeaveHalf::Am, {"13:25:00", "17:35:00"}, {"13:25:00 正常 1", "17:35:00 正常 1"}},
        {"afternoon off", {}, LeaveHalf::Pm, {"07:55:00", "12:05:00"}, {"07:55:00 正常 1", "12:05:00 正常 1"}},
        {"afternoon off, late in", {}, LeaveHalf::Pm, {"08:10:00", "12:05:00"}, {"08:10:00 迟到 10", "12:05:00 正常 1"}},
        {"morning off, late back", {}, LeaveHalf::Am, {"13:40:00", "17:35:00"}, {"13:40:00 迟到 10", "17:35:00 正常 1"}},
        {"one slot, morning off", {{"1/1", "12:00"}}, LeaveHalf::Am, {"11:50:00"}, {"11:50:00 正常 1"}},
        {"one slot, afternoon off", {{"1/1", "12:00"}}, LeaveHalf::Pm, {"06:00:00"}, {"06:00:00 重复打卡 1"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case uses a new employee number, 1 to 6, so the cases' rows and leave do not meet.
        const QByteArray ygbh = QByteArray::number(++n);
        if (!c.shiftSlots.empty()) {
            // The replaced slot table stays for the later cases, so the last case also runs
            // against the single 12:00 slot.
            db().exec("delete from dksjszk");
            for (const auto& [code, time] : c.shiftSlots) slot("A", code, time);
        }
        dayPunches("2010-11-01", c.punches, ygbh.constData());
        // A row dated October makes the number known, since the register refuses numbers with no
        // record.
        db().exec("insert or ignore into kqk (bm,xm,ygbh,dksj,nyr) values ('d','n',:y,'2010-10-01 08:00:00','2010-10-01')",
                  {{":y", QString::fromLatin1(ygbh)}});
        add(entry(ygbh.constData(), "事假", "2010-11-01", "2010-11-01", c.half));
        if (session->employeeList().isOpen()) session->employeeList().refresh(); // a new number each case
        analyse(ygbh.constData());
        // With the morning off, 13:25 and 17:35 answer the afternoon slots and no morning "未打卡" is
        // added. With the single slot, Am leave still lets 11:50 answer it, while Pm leave takes
        // it out and leaves 06:00 as "重复打卡".
        EXPECT_EQ(rowsOn("2010-11-01", ygbh.constData()), c.expected) << c.what;
    }
}

TEST_F(LeaveTest, AHalfDayOnAnAnalysedDayCancelsItsAnalysis)
{
    workedDayShifts();
    dayPunches("2010-11-01", {"13:25:00", "17:35:00"});
    dayPunches("2010-11-02", {"07:55:00", "12:05:00", "13:25:00", "17:35:00"});
    analyse();
    const QStringList before = rowsOn("2010-11-01");
    // Only afternoon punches fall on the 1st, so the analysis adds a "未打卡" row for the 08:00 slot.
    EXPECT_TRUE(before.contains("08:00:00 未打卡 1")) << before.join('|').toStdString();
    const QStringList nextDay = rowsOn("2010-11-02");

    LeaveRegister reg(db());
    const LeaveEntry e = reg.add(entry("1", "事假", "2010-11-01", "2010-11-01", LeaveHalf::Am));
    EXPECT_EQ(reg.notes(), QStringList{"已取消编号 1 在 2010-11-01 的分析，请重新分析。"});
    // The morning leave cancels that day's analysis: the added row is gone and the punches keep bz
    // "" and js 0, while the 2nd is not touched.
    EXPECT_EQ(rowsOn("2010-11-01"), (QStringList{"13:25:00  0", "17:35:00  0"}));
    EXPECT_EQ(rowsOn("2010-11-02"), nextDay);
    analyse();
    EXPECT_EQ(rowsOn("2010-11-01"), (QStringList{"13:25:00 正常 1", "17:35:00 正常 1"}));

    // Removing it cancels again; the next run gives what it gave before.
    reg.remove({e.id});
    // Still one note after the add and the remove, so notes reports only the latest call's.
    EXPECT_EQ(reg.notes().size(), 1);
    analyse();
    EXPECT_EQ(rowsOn("2010-11-01"), before);
    // A whole day changes nothing in kqk.
    const QStringList all = rows();
    // A whole-day entry gives no note, even though it covers the analysed 1st.
    EXPECT_TRUE(reg.add(entry("1", "病假", "2010-11-01", "2010-11-02")).id > 0);
    EXPECT_TRUE(reg.notes().isEmpty());
    EXPECT_EQ(rows(), all);
}

// November 2010: the 1st is a Monday; the 13th and 14th a weekend.
TEST_F(LeaveTest, TheMonthlySheetMarksAndCountsLeaveOnWorkdays)
{
    workedDayShifts();
    dayPunches("2010-11-01", {"07:55:00", "12:05:00", "13:25:00", "17:35:00"});
    dayPunches("2010-11-03", {"08:20:00", "12:05:00", "13:25:00", "17:35:00"});
    dayPunches("2010-11-04", {"13:25:00", "17:35:00"});
    db().exec("insert into kqk (bm,xm,ygbh,dksj,nyr) values ('d','丙三','2','2010-10-29 08:00:00','2010-10-29')");
    add(entry("1", "病假", "2010-11-02", "2010-11-02"));
    add(entry("1", "事假", "2010-11-03", "2010-11-03"));
    add(entry("1", "事假", "2010-11-04", "2010-11-04", LeaveHalf::Am));
    add(entry("1", "年假", "2010-11-05", "2010-11-05", LeaveHalf::Pm));
    add(entry("1", "出差", "2010-11-12", "2010-11-15"));
    add(entry("1", "调休", "2010-11-16", "2010-11-16", LeaveHalf::Pm));
    add(entry("1", "外出", "2010-11-16", "2010-11-16", LeaveHalf::Am));
    add(entry("1", "出差", "2010-11-17", "2010-11-17", LeaveHalf::Am));
    add(entry("2", "婚假", "2010-11-06", "2010-11-09")); // from a Saturday
    analyse();

    const MonthSheet s = MonthSheet::compute(db(), 2010, 11);
    ASSERT_EQ(s.rows().size(), 2u);
    const MonthSheetRow& one = s.rows()[0];
    const MonthSheetRow& two = s.rows()[1];
    EXPECT_EQ(two.xm, "丙三"); // on leave, no records: named by the latest one
    // Workdays show leave by its type character and worked days "√". A half day joins the leave
    // with its other half, as "事√" on the 4th, worked in the afternoon, and "年旷" on the 5th with
    // no punches. The weekend 13th and 14th stay empty.
    const std::map<int, QString> marks{{1, "√"}, {2, "病"}, {3, "事"}, {4, "事√"}, {5, "年旷"}, {6, ""},
                                       {12, "差"}, {13, ""}, {14, ""}, {15, "差"}, {16, "外调"}, {17, "差旷"}, {18, "旷"}};
    for (const auto& [day, mark] : marks) EXPECT_EQ(one.days[size_t(day - 1)].mark, mark) << day;
    EXPECT_EQ(two.days[5].mark, "");
    EXPECT_EQ(two.days[7].mark, "婚");
    EXPECT_EQ(two.days[8].mark, "婚");

    using T = std::array<double, TotalCount>;
    // 出勤 迟到次数/分钟 早退次数/分钟 未打卡 补卡 无班次 缺勤 | 事 病 年 调 婚 产 丧 差 外
    EXPECT_EQ(one.totals, (T{6, 0, 0, 0, 0, 0, 0, 0, 14, 1.5, 1, 0.5, 0.5, 0, 0, 0, 2.5, 0.5, 720}));
    // Missing trailing elements are zero; 婚 is 2 because, of the four days from the 6th, only the
    // 8th and 9th are workdays.
    EXPECT_EQ(two.totals, (T{0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 2, 0, 0, 0, 0}));

    const QStringList tsv = s.toTsv().split(u'\n');
    EXPECT_TRUE(tsv[0].endsWith("缺勤天数\t事假\t病假\t年假\t调休\t婚假\t产假\t丧假\t出差\t外出\t出勤工时\t平时加班\t休息日加班"))
        << tsv[0].toStdString();
    // Worked: the 1st whole, the 4th's afternoon; the 3rd is leave, its punches no work.
    EXPECT_TRUE(tsv[1].endsWith("\t14\t1.5\t1\t0.5\t0.5\t0\t0\t0\t2.5\t0.5\t12.00\t0.00\t0.00")) << tsv[1].toStdString();
    // The window and the PDF leave out the types nobody took.
    std::vector<int> shown;
    // Shown are every column before the leave types, then the leave types somebody took, which
    // leaves out offsets 5 and 6, then worked time and the two overtime totals.
    for (int t = 0; t < LeaveFirst; ++t) shown.push_back(t);
    for (int t : {0, 1, 2, 3, 4, 7, 8}) shown.push_back(LeaveFirst + t);
    for (int t : {WorkedMinutes, WorkdayOvertime, RestDayOvertime}) shown.push_back(t);
    EXPECT_EQ(s.shownTotals(), shown);
    // A department's sheet holds only its people.
    EXPECT_EQ(MonthSheet::compute(db(), 2010, 11, QStringLiteral("x")).rows().size(), 0u);
}

// The command line over the same register: its TSV, and its refusals with
// exit status 1, the message on stderr and nothing written.
TEST(LeaveCli, AddListRemoveAndRefusals)
{
    TempDb t;
    t.db().exec("insert into kqk (bm,xm,ygbh,dksj,nyr) values ('d','甲一','7','2010-11-01 08:00:00','2010-11-01')");
    // Closes the fixture's connection before the command line runs on the same folder.
    t.database.reset();
    const QString header = QStringLiteral("id\tygbh\txm\ttype\tfrom\tto\thalf\tnote\n");
    CliResult r = runCli(t.dir(), {"leave", "add", "7", "事假", "2010-11-04", "2010-11-04", "--am", "--note", "看 病"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, header + "1\t7\t甲一\t事假\t2010-11-04\t2010-11-04\tam\t看 病\n");
    r = runCli(t.dir(), {"leave", "add", "7", "出差", "2010-11-29", "2010-12-02"});
    EXPECT_EQ(r.out, header + "2\t7\t甲一\t出差\t2010-11-29\t2010-12-02\tall\t\n");
    // A month lists the entries overlapping it: entry 2 runs into December, entry 1 does not.
    r = runCli(t.dir(), {"leave", "list", "2010-12"});
    EXPECT_EQ(r.out, header + "2\t7\t甲一\t出差\t2010-11-29\t2010-12-02\tall\t\n");
    r = runCli(t.dir(), {"leave", "list", "--ygbh", "8"});
    EXPECT_EQ(r.out, header);

    struct Refusal {
        QStringList args;
        int status;
        QString says;
    };
    // Status 1 marks refusals by the register. Status 2 marks arguments the command line cannot
    // read: a date like 2010-11-31, a missing TO, or an id that is not a number.
    const Refusal refusals[] = {
        {{"add", "7", "休假", "2010-11-05", "2010-11-05"}, 1, "事假、病假、年假"},
        {{"add", "7", "事假", "2010-11-06", "2010-11-05"}, 1, "晚于结束日期"},
        {{"add", "7", "事假", "2010-11-05", "2010-11-06", "--pm"}, 1, "只能是一天"},
        {{"add", "8", "事假", "2010-11-05", "2010-11-05"}, 1, "没有编号为 8 的人员"},
        {{"add", "7", "年假", "2010-11-30", "2010-11-30"}, 1, "第 2 条"},
        {{"add", "7", "年假", "2010-11-31", "2010-11-30"}, 2, "is no date"},
        {{"add", "7", "年假", "2010-11-30"}, 2, "YGBH TYPE FROM TO"},
        {{"remove", "2", "5"}, 1, "没有第 5 条请假记录"},
        {{"remove", "x"}, 2, "no entry id"},
    };
    for (const Refusal& f : refusals) {
        r = runCli(t.dir(), QStringList{"leave"} + f.args);
        EXPECT_EQ(r.status, f.status) << f.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(f.says)) << r.err.toStdString();
    }
    r = runCli(t.dir(), {"leave", "list"});
    // The header and both entries remain, because removing 2 and 5 was refused as a whole.
    EXPECT_EQ(r.out.count(u'\n'), 3);
    r = runCli(t.dir(), {"leave", "remove", "1", "2"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(runCli(t.dir(), {"leave", "list"}).out, header);
}

} // namespace
