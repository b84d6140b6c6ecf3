// Shifts and the thresholds from the command line: what the settings window
// does, refused where the window refuses, with its words.
#include "store/database.h"
#include "testsupport.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests the shift and threshold commands of the command-line program on a database that SetUp
// creates with init in a fresh temporary folder. cli runs one command there and returns its
// status, output and error text. table reads rows straight from kq.mdb, joining cells with '|' and
// rows with newlines, so a whole table compares as one string. The tests check printed text and
// stored rows together: a full add, change, list and remove pass, refusals that must leave three
// tables unchanged, the stored thresholds, and a quiet analysis summary.
class ShiftCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(cli({"init"}).status, 0); }
    CliResult cli(const QStringList& args) { return runCli(dir.path(), args); }
    QString table(const char* sql)
    {
        auto db = Database::open(dir.filePath(QStringLiteral("kq.mdb")));
        QStringList rows;
        for (const auto& row : db->query(QString::fromUtf8(sql)).rows) {
            QStringList cells;
            // Writing null as \N keeps a null apart from an empty text, which would otherwise both
            // print as nothing.
            for (const Value& v : row) cells << (v.isNull() ? QStringLiteral("\\N") : v.toText());
            rows << cells.join(u'|');
        }
        return rows.join(u'\n');
    }
    QTemporaryDir dir;
};

TEST_F(ShiftCli, ShiftsAreSetUpListedAndChanged)
{
    CliResult r = cli({"shift", "add", "白班", "8:00", "12:00", "13:30", "17:30"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Each slot is labelled index/count, so four times give 1/4 to 4/4, and times are printed with
    // two-digit hours: "8:00" shows as 08:00.
    EXPECT_EQ(r.out, "added shift 白班: 1/4=08:00 2/4=12:00 3/4=13:30 4/4=17:30\n");
    ASSERT_EQ(cli({"shift", "add", "夜班", "20:00", "8:00"}).status, 0);
    // The rows the window shows, as the analysis reads them.
    EXPECT_EQ(table("select x, bcm, dkc, dksj, bz, cz, cz1 from dksjszk order by id"),
              "|白班|1/4|8:00|0|0|0\n|白班|2/4|12:00|0|0|0\n|白班|3/4|13:30|0|0|0\n|白班|4/4|17:30|0|0|0\n"
              "|夜班|1/2|20:00|0|0|0\n|夜班|2/2|8:00|0|0|0");
    // Each shift gets one switch row whose kd spans its first to last slot (08:00-17:30), while
    // dksj above keeps the times as typed, unpadded.
    EXPECT_EQ(table("select k_g, bcm, kd, mrk_g, but_ from bcmsz order by id"), "1|白班|08:00-17:30|1|\n1|夜班|20:00-08:00|1|");

    EXPECT_EQ(cli({"shift", "switch", "夜班", "off"}).out, "shift 夜班 switched off by default\n");
    EXPECT_EQ(cli({"shift", "except", "夜班", "--add", "导医组"}).status, 0);
    // Exceptions are stored as one text with each entry bracketed by ';', so a second entry is
    // appended before the closing ';'.
    EXPECT_EQ(cli({"shift", "except", "夜班", "--add", "张三213"}).out, "shift 夜班 exceptions: ;导医组;张三213;\n");
    EXPECT_EQ(cli({"shift", "except", "夜班", "--remove", "导医组"}).out, "shift 夜班 exceptions: ;张三213;\n");
    EXPECT_EQ(cli({"shift", "rename", "白班", "早班"}).out, "renamed shift 白班 to 早班\n");
    r = cli({"shift", "list"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // list prints a tab-separated header and one line per shift; the renamed shift keeps its slots
    // and switch, and exceptions print in their stored form.
    EXPECT_EQ(r.out, "shift\tswitch\texceptions\tslots\n"
                     "早班\ton\t\t1/4=08:00 2/4=12:00 3/4=13:30 4/4=17:30\n"
                     "夜班\toff\t;张三213;\t1/2=20:00 2/2=08:00\n");
    EXPECT_EQ(cli({"shift", "remove", "夜班"}).out, "removed shift 夜班 (2 slots)\n");
    // Two zero counts concatenate to "00", so both tables are checked in one comparison.
    EXPECT_EQ(table("select count(*) from dksjszk where bcm='夜班'") + table("select count(*) from bcmsz where bcm='夜班'"), "00");
}

// Each refusal names what is wrong, as the window does, and changes nothing.
TEST_F(ShiftCli, RefusalsChangeNothing)
{
    ASSERT_EQ(cli({"shift", "add", "白班", "8:00", "17:30"}).status, 0);
    ASSERT_EQ(cli({"shift", "except", "白班", "--add", "导医组"}).status, 0);
    // Snapshots of the three tables that the loop below must leave unchanged, taken after a shift
    // and one exception exist so that duplicates can be refused.
    const QString slotRows = table("select * from dksjszk"), switchRows = table("select * from bcmsz");
    const QString settings = table("select * from qtszk");
    struct Case {
        QStringList args;
        const char* said;
    };
    // Each case pairs arguments with a fragment of the expected error text; the fragment need only
    // occur somewhere in the error, so most give just its start.
    const std::vector<Case> cases{
        // The slot times the slot grid refuses.
        {{"shift", "add", "中班", "25:00"}, "打卡时间 \"25:00\" 无效：应为 时:分（如 8:00），时 0–23，分 0–59。"},
        {{"shift", "add", "中班", "9:00", "8:60"}, "打卡时间 \"8:60\" 无效"},
        {{"shift", "add", "中班", "9"}, "打卡时间 \"9\" 无效"},
        {{"shift", "add", "中班", "９:00"}, "打卡时间 \"９:00\" 无效"},
        {{"shift", "add", "中班", "9:00:00"}, "打卡时间 \"9:00:00\" 无效"},
        {{"shift", "add", "中班", "下午"}, "打卡时间 \"下午\" 无效"},
        // Names.
        {{"shift", "add", "白班", "9:00"}, "班次“白班”已存在"},
        {{"shift", "add", " ", "9:00"}, "班次名不能为空"},
        {{"shift", "add", "甲;乙", "9:00"}, "不能含有“;”"},
        {{"shift", "remove", "中班"}, "没有班次“中班”"},
        {{"shift", "rename", "中班", "晚班"}, "没有班次“中班”"},
        {{"shift", "rename", "白班", "白班"}, "与原来的相同"},
        {{"shift", "switch", "中班", "on"}, "没有班次“中班”"},
        {{"shift", "switch", "白班", "maybe"}, "on or off"},
        {{"shift", "except", "白班", "--add", "导医组"}, "已在班次“白班”的例外中"},
        {{"shift", "except", "白班", "--remove", "行政部"}, "例外中没有“行政部”"},
        {{"shift", "except", "白班", "--add", "甲;乙"}, "不能含有“;”"},
        {{"shift", "except", "白班", "--add", ""}, "例外不能为空"},
        {{"shift", "add", "中班"}, "at least one slot time"},
        {{"shift", "frobnicate"}, "shift takes list"},
        // The threshold boxes' checks.
        {{"setting", "grace", "-1"}, "\"-1\" 不是 0 到 1440 之间的整数分钟数。"},
        {{"setting", "grace", "1441"}, "不是 0 到 1440 之间的整数分钟数"},
        {{"setting", "missing", "3.5"}, "不是 0 到 1440 之间的整数分钟数"},
        {{"setting", "missing", "abc"}, "不是 0 到 1440 之间的整数分钟数"},
        {{"setting", "lunch", "30"}, "setting names: grace, missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliResult r = cli(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
    }
    EXPECT_EQ(table("select * from dksjszk"), slotRows);
    EXPECT_EQ(table("select * from bcmsz"), switchRows);
    EXPECT_EQ(table("select * from qtszk"), settings);
}

TEST_F(ShiftCli, SettingsShowAndStoreTheThresholds)
{
    CliResult r = cli({"setting"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // After init grace is 3 and missing is 30; each line carries a third tab-separated field that
    // is not compared here.
    EXPECT_TRUE(r.out.startsWith("grace\t3\t") && r.out.contains("\nmissing\t30\t")) << r.out.toStdString();
    EXPECT_EQ(cli({"setting", "grace", "5"}).out, "grace\t5\t(was 3)\n");
    EXPECT_TRUE(cli({"setting", "grace"}).out.startsWith("grace\t5\t"));
    EXPECT_EQ(table("select val from qtszk where name='ys'"), "5");
}

// --quiet: no progress lines, one summary of what the run did.
TEST_F(ShiftCli, AQuietAnalysisSaysOnlyWhatItDid)
{
    ASSERT_EQ(cli({"shift", "add", "白班", "8:00", "12:00", "13:30", "17:30"}).status, 0);
    ASSERT_EQ(cli({"import", QStringLiteral(TV_SOURCE_DIR "/samples/2010-11.csv")}).status, 0);
    const CliResult r = cli({"analyse", "--all", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline, so a one-line summary yields
    // exactly one element.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << r.out.toStdString();
    // The summary must name the 12 employees of the sample file, counts of days and punches, and
    // the seconds taken with two decimals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^analysed 12 employees, \\d+ days, \\d+ punches in \\d+\\.\\d\\d s$"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    // The regex alone allows zero counts; this demands that the import really gave days and
    // punches to analyse.
    EXPECT_FALSE(lines[0].contains(QStringLiteral(" 0 days")) || lines[0].contains(QStringLiteral(" 0 punches")));
}

} // namespace
