/*
 * Drives the sheet, calendar and makeup commands on the month built by insertSheetMonth, checking
 * the TSV sheet, the PDF and the workbook, and that calendar and makeup change what sheet then
 * shows. kqk() dumps the punch table through the sql command, so a refused makeup can be shown to
 * leave it exactly as it was. Usage errors exit with 2, refused input with 1.
 */
#include "pdftools.h"
#include "reportfixture.h"
#include "sheetfixture.h"
#include "xlsxreader.h"
#include "store/database.h"
#include <QFile>
#include <QTemporaryDir>
#include "testsupport.h"
#include <gtest/gtest.h>

namespace {

// As on a machine without a display.
CliResult cli(const QString& dir, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(v);
    return runCli(dir, args, env);
}

class CliSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = Database::open(dir.filePath("kq.mdb"));
        insertSheetMonth(*db);
    }
    QString kqk()
    {
        // Ordered by id so two dumps compare line for line.
        const CliResult r = cli(dir.path(), {"sql", "select id,ygbh,dksj,bz,js,nyr from kqk order by id"});
        return r.out;
    }
    QTemporaryDir dir;
};

TEST_F(CliSheet, PrintsTheMonthAsTsv)
{
    const CliResult r = cli(dir.path(), {"sheet", "2010-11"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n');
    // Column titles, one row for each of the three fixture employees, and the empty piece after
    // the last newline.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("bm\txm\tygbh\t1\t2\t3\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("\t30\t出勤天数\t迟到次数\t迟到分钟\t早退次数\t早退分钟\t未打卡\t补卡\t无班次天数\t缺勤天数"
                                 "\t事假\t病假\t年假\t调休\t婚假\t产假\t丧假\t出差\t外出\t出勤工时\t平时加班\t休息日加班"));
    // 张三's row: 3 employee columns, 30 day marks, nine counts, nine zero leave columns and three
    // hour totals with two decimals, 54 fields in all.
    EXPECT_EQ(lines[2], (QStringList{"行政部", "张三", "213"} + zhangSanMarks() +
                         QStringList{"6", "1", "7", "1", "30", "1", "1", "1", "17"} + QStringList(9, "0") +
                         QStringList{"0.00", "0.00", "0.00"}).join(u'\t'));

    const CliResult one = cli(dir.path(), {"sheet", "2010-11", "--dept", "导医组"});
    // Column titles plus the one employee of that department.
    EXPECT_EQ(one.out.count(u'\n'), 2);
    EXPECT_TRUE(one.out.contains("导医组\t王五\t215\t旷"));

    // Missing month, month 13, a slash instead of a dash, --dept without a value and an unknown
    // option are all usage errors.
    for (const QStringList& bad : {QStringList{"sheet"}, {"sheet", "2010-13"}, {"sheet", "2010/11"},
                                   {"sheet", "2010-11", "--dept"}, {"sheet", "2010-11", "--csv", "x"}})
        EXPECT_EQ(cli(dir.path(), bad).status, 2) << bad.join(u' ').toStdString();
}

TEST_F(CliSheet, WritesThePdfAndTheWorkbook)
{
    const QString pdf = dir.filePath("m.pdf"), xlsx = dir.filePath("m.xlsx");
    const CliResult r = cli(dir.path(), {"sheet", "2010-11", "--pdf", pdf, "--xlsx", xlsx});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(pdf), 1);
    // Narrow total columns wrap their titles: lines joined again.
    const QString text = pdfText(pdf).remove(u'\n');
    for (const char* t : {"考勤月报 2010年11月", "打印日期", "第 1 页 共 1 页", "张三", "迟缺", "缺勤天数", "出勤工时", "旷 工作日无记录"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    // The pages are kept as PNG files to look at; nothing checks them.
    keepPagesAsPng(pdf, QStringLiteral("monthsheet-pdf"));

    const auto sheets = readXlsx(xlsx);
    ASSERT_EQ(sheets.size(), 1u);
    const auto& rows = sheets[0].rows;
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0].value(0), "考勤月报 2010年11月");
    EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"部门", "姓名", "员工编号", "1"}));
    // Rows 0 and 1 are the title and column titles, so 张三 is at rows[3], as he is second in the
    // TSV.
    EXPECT_EQ(rows[3].mid(3, 30), zhangSanMarks());
    // The workbook writes the three hour totals as 0, not 0.00, hence 12 zeros.
    EXPECT_EQ(rows[3].mid(33), (QStringList{"6", "1", "7", "1", "30", "1", "1", "1", "17"} + QStringList(12, "0")));

    // Employee columns and titles frozen, totals stored as numbers, marks coloured, rest days shaded.
    const QByteArray ws = readXlsxPart(xlsx, "xl/worksheets/sheet1.xml");
    // Three employee columns and the two title rows are frozen.
    EXPECT_TRUE(ws.contains(R"(xSplit="3" ySplit="2")")) << ws.left(600).toStdString();
    EXPECT_TRUE(ws.contains(R"(state="frozen")"));
    // AH is column 34, the first total after 3 employee and 30 day columns; row 4 is 张三, whose
    // first total is 6.
    const qsizetype total = ws.indexOf(R"(<c r="AH4")");
    ASSERT_GE(total, 0);
    const QByteArray cell = ws.mid(total, ws.indexOf("</c>", total) - total);
    // No t="s" means the cell is not a shared string, so the total is stored as a number.
    EXPECT_FALSE(cell.contains(R"(t="s")")) << cell.toStdString();
    EXPECT_TRUE(cell.contains("<v>6</v>")) << cell.toStdString();
    const QByteArray styles = readXlsxPart(xlsx, "xl/styles.xml");
    for (const char* rgb : {"FF2E7D32", "FFE65100", "FFB71C1C", "FFE6E6E6"})
        EXPECT_TRUE(styles.contains(rgb)) << rgb;
}

TEST_F(CliSheet, ManyPeopleRepeatTheHeaderOnEveryPage)
{
    {
        auto db = Database::open(dir.filePath("kq.mdb"));
        Transaction tx(*db);
        // 80 more employees, 员001 to 员080 with numbers 1001 to 1080, each with one punch on the
        // 1st, so the PDF needs more than one page.
        for (int i = 1; i <= 80; ++i)
            db->exec("insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr) values ('行政部',:xm,:ygbh,'2010-11-01 08:05:00','正常',1,"
                     "'2010-11-01')",
                     {{":xm", QStringLiteral("员%1").arg(i, 3, 10, QLatin1Char('0'))}, {":ygbh", QString::number(1000 + i)}});
        tx.commit();
    }
    const QString pdf = dir.filePath("many.pdf");
    ASSERT_EQ(cli(dir.path(), {"sheet", "2010-11", "--pdf", pdf}).status, 0);
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 2);
    // Every page must repeat the title and column titles and carry its own "page p of pages"
    // footer.
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfText(pdf, p, p).remove(u'\n');
        EXPECT_TRUE(text.contains("考勤月报 2010年11月")) << p;
        EXPECT_TRUE(text.contains("缺勤天数")) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("第 %1 页 共 %2 页").arg(p).arg(pages))) << p;
    }
}

TEST_F(CliSheet, CalendarMarksOneDate)
{
    EXPECT_EQ(cli(dir.path(), {"calendar", "2010-11-09", "rest"}).status, 0);
    const CliResult r = cli(dir.path(), {"sheet", "2010-11", "--dept", "导医组"});
    // Day d sits at index 2 + d, after the three employee columns, so 3 + 8 is the 9th; as a rest
    // day 王五's empty 9th shows nothing, and as a workday again it shows 旷.
    EXPECT_EQ(r.out.split(u'\n')[1].split(u'\t')[3 + 8], "");
    EXPECT_EQ(cli(dir.path(), {"calendar", "2010-11-09", "work"}).status, 0);
    EXPECT_EQ(cli(dir.path(), {"sheet", "2010-11", "--dept", "导医组"}).out.split(u'\n')[1].split(u'\t')[3 + 8], "旷");
    // A missing kind, November 31 and an unknown kind are usage errors.
    for (const QStringList& bad : {QStringList{"calendar", "2010-11-09"}, {"calendar", "2010-11-31", "rest"},
                                   {"calendar", "2010-11-09", "holiday"}})
        EXPECT_EQ(cli(dir.path(), bad).status, 2) << bad.join(u' ').toStdString();
}

TEST_F(CliSheet, MakeupTakesSeveralPairsInOneTransaction)
{
    // One time, then employee:date pairs; the output has column titles and one row per pair, each
    // entered as 补卡 with js 0.
    const CliResult r = cli(dir.path(), {"makeup", "8:00", "213:2010-11-09", "213:2010-11-10", "215:2010-11-09"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains("\t213\t2010-11-09 08:00:00\t补卡\t0\t"));
    EXPECT_TRUE(lines[3].contains("导医组\t王五\t215\t2010-11-09 08:00:00\t补卡\t0\t"));
    const CliResult sheet = cli(dir.path(), {"sheet", "2010-11", "--dept", "行政部"});
    // Days 9 and 10 of 张三 now show the make-up mark ·.
    EXPECT_EQ(sheet.out.split(u'\n')[1].split(u'\t').mid(3 + 8, 2), (QStringList{"·", "·"}));

    // One pair that cannot be entered: none is.
    const QString before = kqk();
    // 213 alone could be entered, but 999 fails, and the dump below shows 213's punch was not kept
    // either.
    const CliResult refused = cli(dir.path(), {"makeup", "8:00", "213:2010-11-11", "999:2010-11-11"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("999")) << refused.err.toStdString();
    // A malformed date or a time with seconds refuses the whole run with 1; a pair without a date
    // is a usage error, 2.
    EXPECT_EQ(cli(dir.path(), {"makeup", "8:00", "213:2010-11-11", "214:2010-11-31"}).status, 1);
    EXPECT_EQ(cli(dir.path(), {"makeup", "8:00:00", "213:2010-11-11"}).status, 1);
    EXPECT_EQ(cli(dir.path(), {"makeup", "8:00", "213:2010-11-11", "214"}).status, 2);
    EXPECT_EQ(kqk(), before);
}

} // namespace
