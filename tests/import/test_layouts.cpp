// The export formats of real clocks and attendance services, as each writes
// its sheet: every case in every container, with the punches it must give
// and the rows it passes over.
#include "session/session.h"
#include "exportwriter.h"
#include "importtestutil.h"
#include "xlsxmaker.h"
#include "import/damagedlines.h"
#include "import/sheetchoiceneeded.h"
#include "import/spreadsheetimport.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "testsupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using B = Biff8Writer;

// Builds a row of text cells from UTF-8 literals, where an empty literal becomes an empty cell. So
// texts({"", "x"}) keeps x in the second column, and texts({}) is an empty row.
B::Row texts(std::initializer_list<const char*> cells)
{
    B::Row row;
    for (const char* c : cells) row.push_back(*c ? B::text(QString::fromUtf8(c)) : B::Cell());
    return row;
}

// One export format: its rows, the punches it must give, the rows it must pass over, and the
// layout line the import reports for it.
struct LayoutCase {
    const char* what;
    std::vector<B::Row> rows;
    QStringList punches; // bm|xm|ygbh|dksj, by number and time
    // The import's counts of rows skipped for lacking a time and of punches without a number.
    int withoutTime = 0, withoutNumber = 0;
    const char* layout;
};

// Some expected names come from the rows the test below seeds. In the second case, 1024 takes its
// department and name from its latest kqk record, dated 2019-09-30 rather than the August one.
// 2048 takes them from kqkend, and 4096, known nowhere, takes its number as name with no
// department. Times given without seconds gain :00. The report grids take day numbers from a
// header row and the month from the period line, so a 1 after 31 falls in the next month.
const LayoutCase Cases[] = {
    {"headings above the titles, totals and notes below, a visitor",
     {texts({"某某有限公司考勤记录"}), texts({"制表时间：2019-10-31"}), texts({}),
      texts({"部门", "姓名", "工号", "打卡时间"}),
      texts({"办公室", "测试甲", "0213", "2019-10-08 08:20:00"}),
      texts({"办公室", "访客", "", "2019-10-08 09:00:00"}),
      texts({"办公室", "测试甲", "0213", "2019-10-08 17:31:00"}),
      texts({"记录数:3"}), texts({}), texts({"备注：仅供参考"})},
     {"办公室|测试甲|0213|2019-10-08 08:20:00", "办公室|测试甲|0213|2019-10-08 17:31:00"}, 0, 1,
     "按打卡记录表格式读取，第 4 行为标题"},
    {"no department, no name: the number's latest record, else the number",
     {texts({"工号", "日期时间"}), texts({"1024", "2019-10-08 08:00:00"}), texts({"2048", "2019-10-08 08:01:00"}),
      texts({"4096", "2019-10-08 08:02:00"})},
     {"质检部|测试丁|1024|2019-10-08 08:00:00", "仓库|测试戊|2048|2019-10-08 08:01:00", "|4096|4096|2019-10-08 08:02:00"}, 0, 0,
     "按打卡记录表格式读取，第 1 行为标题"},
    {"padded numbers, weekdays, and / - . between the parts",
     {texts({"部门", "姓名", "工号", "打卡时间"}), texts({"办公室", "测试甲", "   0213", "2019/10/8 星期二 8:20"}),
      texts({"办公室", "测试乙", "0214 ", "2019.10.08 08:21"}), texts({"办公室", "测试丙", "215", "2019-10-08(周二) 08:22:05"})},
     {"办公室|测试甲|0213|2019-10-08 08:20:00", "办公室|测试乙|0214|2019-10-08 08:21:00",
      "办公室|测试丙|215|2019-10-08 08:22:05"}, 0, 0, "按打卡记录表格式读取，第 1 行为标题"},
    {"刷卡日期 and 刷卡时间, 出勤时间",
     {texts({"姓名", "工号", "刷卡日期", "刷卡时间"}), texts({"测试甲", "7", "2019-10-08", "08:20"})},
     {"|测试甲|7|2019-10-08 08:20:00"}, 0, 0, "按打卡记录表格式读取，第 1 行为标题"},
    {"an English export",
     {texts({"AC-No.", "Name", "Dept.", "Date", "Time"}), texts({"8", "Test Yi", "Office", "2019/10/08", "08:20:00"})},
     {"Office|Test Yi|8|2019-10-08 08:20:00"}, 0, 0, "按打卡记录表格式读取，第 1 行为标题"},
    {"a cloud service's daily report: the actual time, never the schedule",
     {texts({"姓名", "工号", "考勤日期", "考勤时间", "打卡时间", "打卡结果"}),
      texts({"测试甲", "9", "2019-10-08", "08:00", "08:55", "迟到"}), texts({"测试甲", "9", "2019-10-08", "18:00", "", "缺卡"}),
      texts({"测试甲", "9", "2019-10-09", "08:00", "未打卡", "缺卡"})},
     {"|测试甲|9|2019-10-08 08:55:00"}, 2, 0, "按打卡记录表格式读取，第 1 行为标题"},
    {"a row a day: 签到时间 and 签退时间",
     {texts({"工号", "姓名", "日期", "签到时间", "签退时间"}), texts({"10", "测试乙", "2019-10-08", "08:01", "17:59"}),
      texts({"10", "测试乙", "2019-10-09", "", ""})},
     {"|测试乙|10|2019-10-08 08:01:00", "|测试乙|10|2019-10-08 17:59:00"}, 1, 0, "按每人每日一行的考勤表格式读取，第 1 行为标题"},
    {"a row a day: 上班1 … 下班2, several times in a cell, run together",
     {texts({"部门", "工号", "日期", "上班1", "下班1", "上班2", "下班2"}),
      texts({"车间", "11", "2019/10/8", "07:58\n08:00", "12:01", "13:00 13:02", "19:5019:51"})},
     {"车间|11|11|2019-10-08 07:58:00", "车间|11|11|2019-10-08 08:00:00", "车间|11|11|2019-10-08 12:01:00",
      "车间|11|11|2019-10-08 13:00:00", "车间|11|11|2019-10-08 13:02:00", "车间|11|11|2019-10-08 19:50:00",
      "车间|11|11|2019-10-08 19:51:00"}, 0, 0, "按每人每日一行的考勤表格式读取，第 1 行为标题"},
    {"a row a day in English: Check In and Check Out",
     {texts({"User ID", "Date", "Check In", "Check Out"}), texts({"12", "2019-10-08", "08:10", "18:10"})},
     {"|12|12|2019-10-08 08:10:00", "|12|12|2019-10-08 18:10:00"}, 0, 0, "按每人每日一行的考勤表格式读取，第 1 行为标题"},
    {"a clock's report grid, its period running into the next month",
     {texts({"考勤报表"}), texts({"考勤日期：2020-08-21～2020-09-20", "", "", "制表时间：2020-09-21"}),
      texts({"21", "22", "23", "31", "1", "2"}),
      texts({"工号：", "1024", "姓名：", "测试甲", "部门：", "车间"}), texts({"08:01\n17:59", "19:5019:51", "", "", "08:00", "缺卡"}),
      texts({"工号：", "2048", "姓名：", "测试乙", "部门：", "车间"}), texts({"", "", "", "", "", ""}),
      texts({"工号：", "", "姓名：", "临时工"}), texts({"07:00"})},
     {"车间|测试甲|1024|2020-08-21 08:01:00", "车间|测试甲|1024|2020-08-21 17:59:00", "车间|测试甲|1024|2020-08-22 19:50:00",
      "车间|测试甲|1024|2020-08-22 19:51:00", "车间|测试甲|1024|2020-09-01 08:00:00"}, 1, 1,
     "按考勤机报表格式读取，第 3 行为标题"},
    {"a clock's report grid in English",
     {texts({"Att. Time: 2021/08/01 ~ 08/31"}), texts({"1", "2", "3", "4", "5"}),
      texts({"ID:", "7", "Name:", "Test Bing", "Dept.:", "Office"}), texts({"08:00 17:00", "08:05"})},
     {"Office|Test Bing|7|2021-08-01 08:00:00", "Office|Test Bing|7|2021-08-01 17:00:00", "Office|Test Bing|7|2021-08-02 08:05:00"},
     0, 0, "按考勤机报表格式读取，第 2 行为标题"},
};

class LayoutsTest : public ::testing::Test {
protected:
    // Dates are read under the C locale for these tests, and the system locale is put back
    // afterwards.
    LayoutsTest() { DateTexts::setLocale(QLocale(QLocale::C)); }
    ~LayoutsTest() override { DateTexts::setLocale(QLocale::system()); }
    QTemporaryDir dir;
};

TEST_F(LayoutsTest, EveryFormatInEveryContainerGivesItsPunches)
{
    // Every case is written as .xls, .xlsx and .csv in turn, each imported into a fresh database.
    for (const LayoutCase& c : Cases) {
        for (const char* suffix : {".xls", ".xlsx", ".csv"}) {
            SCOPED_TRACE(std::string(c.what) + " " + suffix);
            const QString path = dir.filePath(QStringLiteral("export") + QLatin1String(suffix));
            writeExport(path, {{QStringLiteral("export"), c.rows}});
            TempDb t;
            Session s(t.path());
            // The seeded rows are dated before October 2019, so the query below, starting at
            // 2019-10-01, sees only what the import added; they also give 1024 and 2048 a
            // department and name to inherit.
            s.db().exec("INSERT INTO kqk (bm,xm,ygbh,dksj,nyr) VALUES ('旧部门','旧名','1024','2019-08-01 08:00:00','2019-08-01'),"
                        "('质检部','测试丁','1024','2019-09-30 08:00:00','2019-09-30')");
            s.db().exec("INSERT INTO kqkend (id,bm,xm,ygbh,dksj,nyr) VALUES (1,'仓库','测试戊','2048','2019-01-02 08:00:00','2019-01-02')");
            const auto outcome = SpreadsheetImport::run(s, path);
            QStringList got;
            for (const auto& row : s.db().query("SELECT bm, xm, ygbh, dksj FROM kqk WHERE dksj >= '2019-10-01' ORDER BY ygbh, dksj").rows)
                got << QStringList{row[0].toText(), row[1].toText(), row[2].toText(), row[3].toText()}.join(u'|');
            QStringList want = c.punches;
            // The expected list is sorted on "ygbh|dksj", the part from the third field on, to
            // follow the query's order by number, then time.
            std::sort(want.begin(), want.end(), [](const QString& a, const QString& b) {
                return a.section(u'|', 2) < b.section(u'|', 2);
            });
            EXPECT_EQ(got, want);
            // read counts the punches written, so it must equal the length of the expected list.
            EXPECT_EQ(outcome.read, c.punches.size());
            EXPECT_EQ(outcome.skippedWithoutTime, c.withoutTime);
            EXPECT_EQ(outcome.withoutNumber, c.withoutNumber);
            EXPECT_EQ(outcome.layout, QString::fromUtf8(c.layout));
        }
    }
}

// A number with a time that is no time is still refused by row and column,
// in either format; a sheet that is no punch export says what was looked for.
TEST_F(LayoutsTest, BadTimesAreRefusedByRowAndColumn)
{
    // Each refusal pairs a sheet with a fragment that its message must contain.
    struct Refusal {
        std::vector<B::Row> rows;
        const char* mention;
    } refusals[] = {
        {{texts({"工号", "打卡时间"}), texts({"7", "下午"})}, "第 2 行的“打卡时间”“下午”不是有效的日期时间"},
        {{texts({"工号", "日期", "上班", "下班"}), texts({"7", "2019-10-08", "8点", "17:00"})}, "第 2 行的“上班”“8点”不是有效的时间"},
        {{texts({"产品", "数量"}), texts({"螺丝", "12"})}, "缺少列 “登记号码”（或“工号”"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.mention);
        const QString path = dir.filePath(QStringLiteral("bad.csv"));
        writeExport(path, {{QStringLiteral("bad"), r.rows}});
        TempDb t;
        Session s(t.path());
        // refusalOf runs the import and returns the message of the refusal it raises.
        const QString m = refusalOf([&] { SpreadsheetImport::run(s, path); });
        EXPECT_TRUE(m.contains(QString::fromUtf8(r.mention))) << m.toStdString();
        // A refused import writes nothing to kqk.
        EXPECT_EQ(s.db().scalar("SELECT count(*) FROM kqk").toInt(), 0);
    }
}

} // namespace

namespace {

// A log as a clock writes it to a USB stick, with what a worn stick does to it.
QByteArray clockLog(bool damaged)
{
    // A log line is a number, a time and four further fields, separated by tabs; the first line
    // has leading spaces and CRLF endings.
    QByteArray log = "  1024\t2019-10-08 08:00:01\t1\t0\t1\t0\r\n"
                     "2048\t2019-10-08 08:00:02\t1\t0\t1\t0\r\n";
    if (damaged) log += "2048\t2019-10-0\r\n" + QByteArray(40, '\0') + "\n";
    log += "4096\t2019-10-08 17:30:00\t1\t1\t1\t0\n";
    if (damaged) log += "40\0\0\0" "96\t2019-10-08 17:31:00\n";
    return log;
}

} // namespace

TEST_F(LayoutsTest, AClockLogImportsAndItsDamagedLinesAreSkippedOnlyWhenAsked)
{
    // Both extensions are read as a clock log.
    for (const char* name : {"att.dat", "att.txt"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(clockLog(true));
        f.close();
        TempDb t;
        Session s(t.path());
        s.db().exec("INSERT INTO kqk (bm,xm,ygbh,dksj,nyr) VALUES ('质检部','测试丁','1024','2019-09-30 08:00:00','2019-09-30')");
        // Without skipDamaged, the damaged lines stop the import with a DamagedLines exception
        // that lists them.
        try {
            SpreadsheetImport::run(s, path);
            ADD_FAILURE() << "imported";
        } catch (const DamagedLines& e) {
            EXPECT_EQ(e.count(), 3);
            EXPECT_EQ(e.firstLines(), (std::vector<int>{3, 4, 6}));
            EXPECT_TRUE(e.message().contains(QStringLiteral("有 3 行记录已损坏（第 3、4、6 行）"))) << e.what();
        }
        // The refused run left only the seeded row.
        EXPECT_EQ(s.db().scalar("SELECT count(*) FROM kqk").toInt(), 1);
        SpreadsheetImport::Options skip;
        skip.skipDamaged = true;
        // With the skip, the three good lines go in and the three damaged ones are counted as
        // skipped.
        const auto outcome = SpreadsheetImport::run(s, path, skip);
        EXPECT_EQ(outcome.read, 3);
        EXPECT_EQ(outcome.damagedSkipped, 3);
        EXPECT_EQ(outcome.layout, QStringLiteral("按考勤机记录格式读取"));
        QStringList got;
        for (const auto& row : s.db().query("SELECT bm, xm, ygbh, dksj FROM kqk WHERE dksj >= '2019-10-01' ORDER BY dksj").rows)
            got << QStringList{row[0].toText(), row[1].toText(), row[2].toText(), row[3].toText()}.join(u'|');
        // The padded "  1024" matches the seeded 1024 and takes its department and name; 2048 and
        // 4096 are unknown here, so they use their numbers as names.
        EXPECT_EQ(got, (QStringList{"质检部|测试丁|1024|2019-10-08 08:00:01", "|2048|2048|2019-10-08 08:00:02",
                                    "|4096|4096|2019-10-08 17:30:00"}));
    }
    // Undamaged, it needs no question.
    const QString clean = dir.filePath(QStringLiteral("clean.dat"));
    QFile f(clean);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(clockLog(false));
    f.close();
    TempDb t;
    Session s(t.path());
    // A log with no damage imports its three lines with the default options.
    EXPECT_EQ(SpreadsheetImport::run(s, clean).read, 3);
}

// A number given once in a cell merged down the employee's rows stands for
// every row it spans, in either workbook format.
TEST_F(LayoutsTest, AMergedNumberStandsForEveryRowItSpans)
{
    const QString xls = dir.filePath(QStringLiteral("merged.xls")), xlsx = dir.filePath(QStringLiteral("merged.xlsx"));
    B::Options o;
    // The merges span rows 1 to 3 of columns 0 and 1, counted from zero: the number and name cells
    // of the first three punches. These are the same ranges as A2:A4 and B2:B4 in the xlsx below.
    o.merged = {{1, 3, 0, 0}, {1, 3, 1, 1}};
    B::write(xls, QStringLiteral("merged"),
             {texts({"工号", "姓名", "打卡时间"}), texts({"0213", "测试甲", "2019-10-08 08:00:00"}), texts({"", "", "2019-10-08 12:00:00"}),
              texts({"", "", "2019-10-08 17:00:00"}), texts({"", "访客", "2019-10-08 09:00:00"})},
             o);
    QString rows = QStringLiteral(R"(<row r="1">)") + inlineCell("A1", "工号") + inlineCell("B1", "姓名") + inlineCell("C1", "打卡时间")
                   + QStringLiteral(R"(</row><row r="2">)") + inlineCell("A2", "0213") + inlineCell("B2", "测试甲")
                   + inlineCell("C2", "2019-10-08 08:00:00") + QStringLiteral(R"(</row>)");
    // Rows 3 and 4 hold only a time, and the merge supplies their number and name.
    for (int r : {3, 4})
        rows += QStringLiteral(R"(<row r="%1">)").arg(r) + inlineCell(QStringLiteral("C%1").arg(r), r == 3 ? "2019-10-08 12:00:00" : "2019-10-08 17:00:00")
                + QStringLiteral("</row>");
    rows += QStringLiteral(R"(<row r="5">)") + inlineCell("B5", "访客") + inlineCell("C5", "2019-10-08 09:00:00") + QStringLiteral("</row>");
    writeXlsx(xlsx, rows, QStringLiteral(R"(<mergeCell ref="A2:A4"/><mergeCell ref="B2:B4"/>)"));
    for (const QString& path : {xls, xlsx}) {
        SCOPED_TRACE(path.toStdString());
        TempDb t;
        Session s(t.path());
        const auto outcome = SpreadsheetImport::run(s, path);
        // The visitor row lies outside the merge and has no number, so it is counted as without a
        // number and not read.
        EXPECT_EQ(outcome.read, 3);
        EXPECT_EQ(outcome.withoutNumber, 1);
        EXPECT_EQ(s.db().scalar("SELECT group_concat(ygbh || ' ' || xm || ' ' || substr(dksj, 12), ', ') FROM kqk").toText(),
                  QStringLiteral("0213 测试甲 08:00:00, 0213 测试甲 12:00:00, 0213 测试甲 17:00:00"));
    }
}

// No sheet named like the file: the one sheet that reads as punches is read,
// and the result says which; with two such sheets the user still chooses.
TEST_F(LayoutsTest, TheOneSheetHoldingPunchesIsReadAndNamed)
{
    const QString notes = QStringLiteral("说明"), punches = QStringLiteral("打卡");
    const std::vector<B::Row> list{texts({"工号", "打卡时间"}), texts({"7", "2019-10-08 08:00:00"})};
    for (const char* suffix : {".xls", ".xlsx"}) {
        SCOPED_TRACE(suffix);
        const QString path = dir.filePath(QStringLiteral("十月考勤") + QLatin1String(suffix));
        // The file is named unlike either sheet, and only the second sheet has punch titles.
        writeExport(path, {{notes, {texts({"考勤机导出，仅供参考"})}}, {punches, list}});
        TempDb t;
        Session s(t.path());
        const auto outcome = SpreadsheetImport::run(s, path);
        EXPECT_EQ(outcome.read, 1);
        // The layout line names the sheet it picked.
        EXPECT_EQ(outcome.layout, QStringLiteral("按打卡记录表格式读取工作表“打卡”，第 1 行为标题"));

        // With both sheets readable as punches, the choice is left to the user, and the import
        // throws instead of guessing.
        writeExport(path, {{notes, list}, {punches, list}});
        EXPECT_THROW(SpreadsheetImport::run(s, path), SheetChoiceNeeded);
    }
}
