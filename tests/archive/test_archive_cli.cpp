/*
 * Drives the command-line tool against a temporary directory's database. "archive" moves kqk rows
 * into the archive and reports the counts and a backup path. "query" prints archived records
 * between two dates as tab-separated text, optionally filtered by name and number patterns. Wrong
 * arguments end with status 2.
 */
#include "testsupport.h"
#include "store/database.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ArchiveCli, ArchivesThenQueriesAsTsv)
{
    QTemporaryDir dir;
    {
        auto db = Database::open(dir.filePath("kq.mdb"));
        db->exec(QStringLiteral(
            "insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr) values "
            "('行政部','张三','213','2010-11-01 07:52:11','正常',1,'2010/11/1'),"
            "('行政部','张三','213','2010-11-01 07:52:11','正常',1,'2010/11/1'),"
            "('导医组','李四','214','2010-11-02 08:01:00',NULL,0,'2010/11/2'),"
            "('导医组','李四','214','2010-11-03 00:00:00',NULL,0,'2010/11/3')"));
    }
    const CliResult a = runCli(dir.path(), {"archive"});
    EXPECT_EQ(a.status, 0) << a.err.toStdString();
    // Two of the four rows are identical, so three records are archived while all four rows leave
    // kqk; a second run finds nothing to move.
    EXPECT_TRUE(a.out.startsWith("archived 3 records, removed 4 rows from kqk\nbackup " + dir.path() + "/backup/kq-"))
        << a.out.toStdString();
    EXPECT_TRUE(runCli(dir.path(), {"archive"}).out.startsWith("archived 0 records, removed 0 rows from kqk\nbackup "));

    const QString header = "id\tbm\txm\tygbh\tdksj\tbz\tjs\tnyr\tshi\n";
    const CliResult all = runCli(dir.path(), {"query", "2010-11-01", "2010-11-30"});
    EXPECT_EQ(all.status, 0) << all.err.toStdString();
    EXPECT_EQ(all.out.count('\n'), 4);
    EXPECT_TRUE(all.out.startsWith(header));
    // The only 2010-11-03 record is at midnight, which a range starting that day never includes,
    // so only the header prints.
    EXPECT_EQ(runCli(dir.path(), {"query", "2010-11-03", "2010-11-03"}).out, header); // a midnight punch

    const CliResult one = runCli(dir.path(), {"query", "2010-11-01", "2010-11-30", " 张% ", "213"});
    // The duplicate pair became the single record with id 1, and its null shi prints as \N.
    EXPECT_EQ(one.out, header + "1\t行政部\t张三\t213\t2010-11-01 07:52:11\t正常\t1\t2010/11/1\t\\N\n");
    EXPECT_EQ(runCli(dir.path(), {"query", "2010-11-02", "2010-11-02", "%", "%"}).out.count('\n'), 2);
}

TEST(ArchiveCli, BadArgumentsAreUsageErrors)
{
    QTemporaryDir dir;
    ASSERT_EQ(runCli(dir.path(), {"init"}).status, 0);
    // Extra or missing arguments and an unreadable date all end with status 2; for the bad date,
    // the offending text is named on stderr.
    EXPECT_EQ(runCli(dir.path(), {"archive", "now"}).status, 2);
    EXPECT_EQ(runCli(dir.path(), {"query", "2010-11-01"}).status, 2);
    EXPECT_EQ(runCli(dir.path(), {"query", "2010-11-01", "2010-11-02", "a", "b", "c"}).status, 2);
    const CliResult bad = runCli(dir.path(), {"query", "yesterday", "2010-11-02"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains("yesterday"));
}

} // namespace
