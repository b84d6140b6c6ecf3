/*
 * Drives the command-line tool through runCli in a temporary folder, checking the import command's
 * printed steps, its exit statuses and the kqk rows it leaves, which the sql command reads back.
 * Each test starts from an empty folder, and every later call depends on the state the earlier
 * calls left, so the order of calls matters. Status 0 means the file went in, 1 a refusal with its
 * message on stderr, and 2 a malformed command line. Where the tests check, a refusal leaves kqk
 * as it was, and the sheet and damaged-line refusals name the option that gets past them.
 */
#include "bench/biff8writer.h"
#include "importtestutil.h"
#include "testsupport.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ImportCli, WritesThePanelLinesAndFailsWithTheMessage)
{
    // The folder is removed when dir goes out of scope, so each test's database lives only for
    // that test.
    QTemporaryDir dir;
    ASSERT_EQ(runCli(dir.path(), {"init"}).status, 0);
    // The expected output reports one row skipped for an empty date-time and one punch skipped for
    // lacking a number; the rest leave kqk with 9 rows.
    const CliResult ok = runCli(dir.path(), {"import", fixturePath("2010-11.csv")});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    // The whole of stdout is compared, so any change to the wording, order or line endings of the
    // progress lines fails here.
    EXPECT_EQ(ok.out, "......\n正在从电子表格导入数据......\n按打卡记录表格式读取，第 1 行为标题。\n已跳过 1 行：“日期时间”为空。\n"
                      "已跳过 1 行：有打卡时间而没有工号，无法归入员工。\n导入数据完成！\n正在清除重复记录......\n数据整理完成！\n");
    EXPECT_EQ(runCli(dir.path(), {"sql", "select count(*) from kqk"}).out, "count(*)\n9\n");

    // This workbook lacks the date-time column, so the refusal names it, and the count after it
    // shows the earlier 9 rows untouched.
    const CliResult bad = runCli(dir.path(), {"import", fixturePath("missing-column.xls")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains("“日期时间”")) << bad.err.toStdString();
    EXPECT_EQ(runCli(dir.path(), {"sql", "select count(*) from kqk"}).out, "count(*)\n9\n");
    // An import with no file argument is a usage error, status 2, which is kept apart from a
    // refusal.
    EXPECT_EQ(runCli(dir.path(), {"import"}).status, 2);
}

// A workbook of several sheets, none named like the file: the message lists
// them and names the option that picks one.
TEST(ImportCli, SeveralSheetsAreListedAndSheetPicksOne)
{
    using B = Biff8Writer;
    QTemporaryDir dir;
    ASSERT_EQ(runCli(dir.path(), {"init"}).status, 0);
    // The file's base name matches neither sheet, so no sheet can be picked by name and the import
    // must refuse.
    const QString book = dir.filePath("11月考勤.xls");
    B::write(book, {{"十月", {{B::text("部门"), B::text("姓名"), B::text("登记号码"), B::text("日期时间")},
                              {B::text("办公室"), B::text("张三"), B::text("213"), B::dateTime(DateTime::fromParts(2010, 10, 4, 8, 1))}}},
                    {"打卡", {{B::text("部门"), B::text("姓名"), B::text("登记号码"), B::text("日期时间")},
                              {B::text("办公室"), B::text("张三"), B::text("213"), B::dateTime(DateTime::fromParts(2010, 11, 4, 8, 1))}}}});
    const CliResult refused = runCli(dir.path(), {"import", book});
    EXPECT_EQ(refused.status, 1);
    // The refusal lists every sheet with its row count, and that count includes the title row.
    EXPECT_TRUE(refused.err.contains("没有名为“11月考勤”的工作表（工作簿中有：十月（2 行）、打卡（2 行））")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("--sheet")) << refused.err.toStdString();
    EXPECT_EQ(runCli(dir.path(), {"sql", "select count(*) from kqk"}).out, "count(*)\n0\n");

    // With --sheet only the chosen sheet is read, so kqk gets its one punch and not the one on the
    // other sheet.
    const CliResult ok = runCli(dir.path(), {"import", "--sheet", "打卡", book});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(runCli(dir.path(), {"sql", "select ygbh, dksj from kqk"}).out, "ygbh\tdksj\n213\t2010-11-04 08:01:00\n");
    // --sheet given last, with no value after it, is a usage error.
    EXPECT_EQ(runCli(dir.path(), {"import", book, "--sheet"}).status, 2);
}

} // namespace

// A clock's log with a damaged line: refused with the line and the option
// that skips it; with --skip-bad, the rest goes in.
TEST(ImportCli, SkipBadImportsALogWithDamagedLines)
{
    QTemporaryDir dir;
    ASSERT_EQ(runCli(dir.path(), {"init"}).status, 0);
    const QString log = dir.filePath("att.dat");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("7\t2019-10-08 08:00:01\t1\n7\t2019-10\n\0\0\0\n7\t2019-10-08 17:00:00\t1\n", 62));
    f.close();
    const CliResult refused = runCli(dir.path(), {"import", log});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("有 2 行记录已损坏（第 2、3 行）")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("--skip-bad")) << refused.err.toStdString();
    // --skip-bad drops both damaged lines and imports the two good ones.
    const CliResult ok = runCli(dir.path(), {"import", "--skip-bad", log});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.contains("按考勤机记录格式读取。\n已跳过 2 行已损坏的记录。\n")) << ok.out.toStdString();
    EXPECT_EQ(runCli(dir.path(), {"sql", "select count(*) from kqk"}).out, "count(*)\n2\n");
}

// Titles no layout knows: the preview shows the rows and refuses; columns set
// by hand preview and import, and are kept for the next file with those titles.
TEST(ImportCli, ColumnsSetByHandPreviewImportAndAreKept)
{
    QTemporaryDir dir;
    const QString shop = dir.filePath("shop.csv");
    QFile f(shop);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("门店打卡导出\n员工,卡号,刷卡\n甲一,8001,2026-11-02 08:01:00\n乙二,8002,2026-11-02 08:20:00\n");
    f.close();

    // No init has run here, and --preview still prints the sheet's first rows, numbered by column,
    // even when it refuses.
    const CliResult unknown = runCli(dir.path(), {"import", "--preview", shop});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains("缺少列")) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.out.contains("row\t1\t2\t3\n1\t门店打卡导出\t\t\n2\t员工\t卡号\t刷卡\n")) << unknown.out.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("kq.mdb"))); // a preview makes no database

    // A role is tied to a column either by its title text or by its 1-based number, as dksj=3
    // picks the third column.
    const QStringList columns{"--columns", "xm=员工,ygbh=卡号,dksj=3"};
    // No --title-row is given, yet the preview reports row 2 as the title row, the row holding the
    // titles named in --columns.
    const CliResult preview = runCli(dir.path(), QStringList{"import", "--preview"} + columns + QStringList{shop});
    EXPECT_EQ(preview.status, 0) << preview.err.toStdString();
    EXPECT_EQ(preview.out, "sheet\tshop\nlayout\t按手工设置的列读取，第 2 行为标题\ntitle row\t2\nrows\t2\npunches\t2\nskipped\t0\n"
                           "problems\t0\n\ncolumn\ttitle\trole\n1\t员工\t姓名\n2\t卡号\t工号\n3\t刷卡\t日期时间\n\n"
                           "bm\txm\tygbh\tdksj\n\t甲一\t8001\t2026-11-02 08:01:00\n\t乙二\t8002\t2026-11-02 08:20:00\n");

    // Leaving out ygbh is refused, and the message names the missing role by its label and its
    // field.
    const CliResult lacking = runCli(dir.path(), {"import", "--columns", "xm=员工,dksj=3", shop});
    EXPECT_EQ(lacking.status, 1);
    EXPECT_TRUE(lacking.err.contains("工号（ygbh）")) << lacking.err.toStdString();
    // --title-row given without --columns is a usage error.
    EXPECT_EQ(runCli(dir.path(), {"import", "--title-row", "2", shop}).status, 2);

    const CliResult imported = runCli(dir.path(), QStringList{"import", "--title-row", "2"} + columns + QStringList{shop});
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains("按手工设置的列读取，第 2 行为标题。")) << imported.out.toStdString();

    const QString next = dir.filePath("next.csv");
    QFile n(next);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("员工,卡号,刷卡\n丙三,8003,2026-11-03 08:05:00\n");
    n.close();
    // next.csv has the same titles in row 1 and comes with no options, so the import reuses the
    // columns kept from the previous import.
    const CliResult plain = runCli(dir.path(), {"import", next});
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.contains("按上次为同样标题设置的列读取，第 1 行为标题。")) << plain.out.toStdString();
    // Ordered by ygbh, the three rows show that both files landed.
    EXPECT_EQ(runCli(dir.path(), {"sql", "select xm, ygbh from kqk order by ygbh"}).out, "xm\tygbh\n甲一\t8001\n乙二\t8002\n丙三\t8003\n");
}
