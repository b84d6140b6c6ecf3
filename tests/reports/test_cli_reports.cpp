/*
 * Runs the stats and report commands in a child process without a display, on a small analysed
 * database, and checks the printed TSV, the PDF text layer and the workbook. The tests pin the
 * exit statuses: 0 for success, 2 for bad arguments, 1 when a file cannot be written. A last test
 * renders under the C and a Chinese locale and requires the same extracted text.
 */
#include "pdftools.h"
#include "reportfixture.h"
#include "xlsxreader.h"
#include "store/database.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "testsupport.h"
#include <gtest/gtest.h>

namespace {

// Runs the command line as on a machine without a display.
CliResult cli(const QString& dir, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these removed the child cannot reach a display, so a command that needs one fails the
    // test.
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(v);
    return runCli(dir, args, env);
}

class CliReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = Database::open(dir.filePath("kq.mdb"));
        // 张三 has two late punches, 7 and 5 minutes, which stats must sum to 12 over 2 days; 李四's
        // name holds a tab.
        insertAnalysed(*db, {
                                {"行政部", "张三", "213", "2010-11-01 08:10:00", "迟到", 7, "2010/11/1"},
                                {"行政部", "张三", "213", "2010-11-02 08:15:00", "迟到", 5, "2010/11/2"},
                                {"导医组", "李\t四", "214", "2010-11-01 08:00:00", "", -1, "2010/11/1"},
                            });
    }
    QTemporaryDir dir;
};

TEST_F(CliReports, StatsPrintsBothResultSetsUnderTheirNames)
{
    const CliResult r = cli(dir.path(), {"stats"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Each result set prints its name, then its column titles, then rows; the tab inside a name is
    // written as \t so columns stay apart, and the empty value of Expr1004 prints as \N.
    EXPECT_EQ(r.out, "q_tj1\n"
                     "BM\tXM\tYGBH\tBZ\tExpr1004\n"
                     "导医组\t李\\t四\t214\t\t\\N\n"
                     "行政部\t张三\t213\t迟到\t12\n"
                     "q_tj2\n"
                     "BM\tXM\tYGBH\tExpr1003\n"
                     "导医组\t李\\t四\t214\t1\n"
                     "行政部\t张三\t213\t2\n");
    // One argument too many is a usage error.
    EXPECT_EQ(cli(dir.path(), {"stats", "extra"}).status, 2);
}

TEST_F(CliReports, ReportWritesThePdfAndTheWorkbookWithoutADisplay)
{
    const QString pdf = dir.filePath("r.pdf"), xlsx = dir.filePath("r.xlsx");
    const CliResult r = cli(dir.path(), {"report", "--pdf", pdf, "--xlsx", xlsx});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(pdf), 2);
    const QString text = pdfText(pdf);
    for (const char* t : {"考勤异常统计", "出勤天数统计", "行政部 张三 213 迟到 12", "行政部 张三 213 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    const auto sheets = readXlsx(xlsx);
    // The workbook has one sheet per result set, the second ending with 张三's 2 days.
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[1].rows.back(), QStringList({"行政部", "张三", "213", "2"}));

    // Either output option alone is enough.
    EXPECT_EQ(cli(dir.path(), {"report", "--xlsx", dir.filePath("only.xlsx")}).status, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("only.xlsx")));
}

TEST_F(CliReports, ReportRefusesBadArgumentsAndUnwritableFiles)
{
    // No output, an option without its value, and an unknown option are usage errors (2); a path
    // that cannot be written is a run failure (1) with its message on stderr.
    EXPECT_EQ(cli(dir.path(), {"report"}).status, 2);
    EXPECT_EQ(cli(dir.path(), {"report", "--pdf"}).status, 2);
    EXPECT_EQ(cli(dir.path(), {"report", "--csv", "x"}).status, 2);
    const CliResult r = cli(dir.path(), {"report", "--pdf", dir.filePath("no/such/dir/r.pdf")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("无法导出PDF文件")) << r.err.toStdString();
}

} // namespace

// Under a Chinese locale the family list speaks Chinese; the faces, and so
// the text layer, must not change with it.
TEST(CliReportsLocale, ThePdfTextIsTheSameUnderAChineseLocale)
{
    QTemporaryDir dir;
    {
        auto db = Database::open(dir.filePath("kq.mdb"));
        insertAnalysed(*db, {
                                {"生产部", "黄行", "301", "2010-11-01 08:10:00", "迟到", 7, "2010/11/1"},
                                {"行政部", "门卫", "302", "2010-11-02 08:00:00", "未打卡", 1, "2010/11/2"},
                            });
    }
    auto textUnder = [&dir](const QString& locale) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LANGUAGE and FC_LANG are dropped too, so only LANG and LC_ALL pick the locale.
        for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANGUAGE", "FC_LANG"}) env.remove(v);
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
        const QString pdf = dir.filePath(locale + QStringLiteral(".pdf"));
        const CliResult r = runCli(dir.path(), {"report", "--pdf", pdf}, env);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return pdfText(pdf);
    };
    const QString c = textUnder(QStringLiteral("C.UTF-8"));
    const QString zh = textUnder(QStringLiteral("zh_CN.UTF-8"));
    // The text layer must not depend on the locale.
    EXPECT_EQ(zh, c);
    for (const QString& text : {c, zh}) {
        // The title is spaced out; the extraction keeps one or more blanks, or none.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("部\\s*门")))) << text.toStdString();
        for (const char* t : {"生产部", "黄行", "行政部", "门卫"}) EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    }
}
