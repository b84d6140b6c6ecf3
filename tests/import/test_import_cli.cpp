#include "bench/biff8writer.h"
#include "importtestutil.h"
#include "testsupport.h"
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ImportCli, WritesThePanelLinesAndFailsWithTheMessage)
{
    QTemporaryDir dir;
    ASSERT_EQ(runCli(dir.path(), {"init"}).status, 0);
    const CliResult ok = runCli(dir.path(), {"import", fixturePath("2010-11.csv")});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, "......\n正在从电子表格导入数据......\n按打卡记录表格式读取，第 1 行为标题。\n已跳过 1 行：“日期时间”为空。\n"
                      "已跳过 1 行：有打卡时间而没有工号，无法归入员工。\n导入数据完成！\n正在清除重复记录......\n数据整理完成！\n");
    EXPECT_EQ(runCli(dir.path(), {"sql", "select count(*) from kqk"}).out, "count(*)\n9\n");

    const CliResult bad = runCli(dir.path(), {"import", fixturePath("missing-column.xls")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains("“日期时间”")) << bad.err.toStdString();
    EXPECT_EQ(runCli(dir.path(), {"sql", "select count(*) from kqk"}).out, "count(*)\n9\n");
    EXPECT_EQ(runCli(dir.path(), {"import"}).status, 2);
}

// A workbook of several sheets, none named like the file: the message lists
// them and names the option that picks one.
TEST(ImportCli, SeveralSheetsAreListedAndSheetPicksOne)
{
    using B = Biff8Writer;
    QTemporaryDir dir;
    ASSERT_EQ(runCli(dir.path(), {"init"}).status, 0);
    const QString book = dir.filePath("11月考勤.xls");
    B::write(book, {{"十月", {{B::text("部门"), B::text("姓名"), B::text("登记号码"), B::text("日期时间")},
                              {B::text("办公室"), B::text("张三"), B::text("213"), B::dateTime(DateTime::fromParts(2010, 10, 4, 8, 1))}}},
                    {"打卡", {{B::text("部门"), B::text("姓名"), B::text("登记号码"), B::text("日期时间")},
                              {B::text("办公室"), B::text("张三"), B::text("213"), B::dateTime(DateTime::fromParts(2010, 11, 4, 8, 1))}}}});
    const CliResult refused = runCli(dir.path(), {"import", book});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("没有名为“11月考勤”的工作表（工作簿中有：十月（2 行）、打卡（2 行））")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("--sheet")) << refused.err.toStdString();
    EXPECT_EQ(runCli(dir.path(), {"sql", "select count(*) from kqk"}).out, "count(*)\n0\n");

    const CliResult ok = runCli(dir.path(), {"import", "--sheet", "打卡", book});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(runCli(dir.path(), {"sql", "select ygbh, dksj from kqk"}).out, "ygbh\tdksj\n213\t2010-11-04 08:01:00\n");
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
    const CliResult ok = runCli(dir.path(), {"import", "--skip-bad", log});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.contains("按考勤机记录格式读取。\n已跳过 2 行已损坏的记录。\n")) << ok.out.toStdString();
    EXPECT_EQ(runCli(dir.path(), {"sql", "select count(*) from kqk"}).out, "count(*)\n2\n");
}
