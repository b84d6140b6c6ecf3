/*
 * Checks exportXlsx as it writes the two statistics tables as workbook sheets, then reads them
 * back with readXlsx. The fixture writes four analysed rows, then opens a Session on the file and
 * a Statistics that it recomputes at once. statisticsSheets turns the two data sets into named
 * sheets whose first row holds the grid column titles. Tests cover cell contents, empty tables,
 * and a failed export that must leave the earlier file unchanged and no extra .xlsx files behind.
 */
#include "reportfixture.h"
#include "testsupport.h"
#include "xlsxreader.h"
#include "session/session.h"
#include "reports/statistics.h"
#include "reports/xlsxexport.h"
#include "store/database.h"
#include "store/errors.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class XlsxExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        insertAnalysed(tmp.db(), {
                                     {"行政部", "张三", "213", "2010-11-01 08:10:00", "迟到", 7, "2010/11/1"},
                                     {"行政部", "张三", "213", "2010-11-02 08:15:00", "迟到", 5, "2010/11/2"},
                                     {"行政部", "张三", "213", "2010-11-02 17:30:00", "正常", 1, "2010/11/2"},
                                     {"导医组", "李四", "214", "2010-11-01 08:00:00", "迟到", -1, "2010/11/1"},
                                 });
        // The fixture's connection is released before the Session opens the same file.
        tmp.database.reset();
        session = std::make_unique<Session>(tmp.path());
        stats = std::make_unique<Statistics>(*session);
        stats->recompute();
    }
    TempDb tmp;
    std::unique_ptr<Session> session;
    std::unique_ptr<Statistics> stats;
};

TEST_F(XlsxExport, BothTablesAreSheetsUnderTheGridTitles)
{
    const QString path = tmp.tmp.filePath("stats.xlsx");
    exportXlsx(path, statisticsSheets(stats->anomalyTotals(), stats->attendanceDays()));
    const auto sheets = readXlsx(path);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "考勤异常统计");
    EXPECT_EQ(sheets[1].name, "出勤天数统计");
    // The null total stays an empty cell, not 0.
    const std::vector<QStringList> anomaly{{"部门", "姓名", "员工编号", "备注", "累计"},
                                           {"导医组", "李四", "214", "迟到"},
                                           {"行政部", "张三", "213", "迟到", "12"}};
    EXPECT_EQ(sheets[0].rows, anomaly);
    const std::vector<QStringList> attendance{{"部门", "姓名", "员工编号", "出勤天数"},
                                              {"导医组", "李四", "214", "1"},
                                              {"行政部", "张三", "213", "2"}};
    EXPECT_EQ(sheets[1].rows, attendance);
}

TEST_F(XlsxExport, EmptyTablesKeepTheirTitleRow)
{
    // The deletion only shows in the data sets after recompute().
    session->execCommand("delete from kqk");
    stats->recompute();
    const QString path = tmp.tmp.filePath("empty.xlsx");
    exportXlsx(path, statisticsSheets(stats->anomalyTotals(), stats->attendanceDays()));
    const auto sheets = readXlsx(path);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].rows, std::vector<QStringList>({{"部门", "姓名", "员工编号", "备注", "累计"}}));
    EXPECT_EQ(sheets[1].rows, std::vector<QStringList>({{"部门", "姓名", "员工编号", "出勤天数"}}));
}

TEST_F(XlsxExport, AFailedExportLeavesTheOldFileAndNoLitter)
{
    const QString path = tmp.tmp.filePath("stats.xlsx");
    exportXlsx(path, statisticsSheets(stats->anomalyTotals(), stats->attendanceDays()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    auto sheets = statisticsSheets(stats->anomalyTotals(), stats->attendanceDays());
    // This name makes the export throw CommandRefused.
    sheets[1].name = "a/b:c"; // not a sheet name
    EXPECT_THROW(exportXlsx(path, sheets), CommandRefused);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier file is unchanged byte for byte.
    EXPECT_EQ(f.readAll(), before);
    // Hidden files count too, and so does any name that contains .xlsx, so anything left beside
    // the target would be listed.
    const QStringList left = QDir(tmp.dir()).entryList({"*.xlsx*", ".xlsx*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({"stats.xlsx"}));
    // A target in a directory that does not exist is refused the same way.
    EXPECT_THROW(exportXlsx(tmp.tmp.filePath("no/such/dir/x.xlsx"), sheets), CommandRefused);
}

} // namespace
