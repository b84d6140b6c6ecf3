/*
 * Checks that moving punch records out of kqk into the kqkend archive copies each group of equal
 * records once and then empties kqk. It covers both Archive::moveOutRecords on a bare Database and
 * Archive::moveOut on a Session. The fixture seeds six kqk rows, three of them equal in every
 * column but id, so expected results can be worked out as rows removed against distinct records
 * archived. Other tests make a statement fail, refuse the command during an analysis, make the
 * backup folder read-only or stop through a WorkCheck, and check that kqk, kqkend and the backup
 * folder are then as they were.
 */
#include "session/session.h"
#include "archive/moveout.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/workcheck.h"
#include "testsupport.h"
#include <gtest/gtest.h>

namespace {

// bm,xm,ygbh,dksj,bz,js,nyr,shi of every row of a table, in a fixed order.
QStringList records(Database& db, const char* table)
{
    QStringList out;
    // Sorting on dksj,bz,shi,xm gives a fixed order, and SQLite sorts nulls first, which is why
    // the null-status rows come before the empty-status one in the expected lists. id is not
    // selected, so an archived row compares equal to its source whatever id it keeps.
    const QueryResult r = db.query(
        QStringLiteral("select bm,xm,ygbh,dksj,bz,js,nyr,shi from %1 order by dksj,bz,shi,xm").arg(QLatin1String(table)));
    for (const auto& row : r.rows) {
        QStringList f;
        // Null is written as <null> so it stays apart from an empty string; the fixture's fourth
        // row differs from the first three only in that way.
        for (const Value& v : row) f << (v.isNull() ? QStringLiteral("<null>") : v.toStorageText());
        out << f.join(u'|');
    }
    return out;
}

qint64 count(Database& db, const char* table)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
}

class MoveOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows 1-3 agree in every column but id (nulls included); row 4 differs
        // from them only by an empty status instead of a null one; row 5 by shi.
        t.db().exec(QStringLiteral(
            "insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr,shi) values "
            "('行政部','张三','213','2010-11-01 07:52:11',NULL,0,'2010/11/1',NULL),"
            "('行政部','张三','213','2010-11-01 07:52:11',NULL,0,'2010/11/1',NULL),"
            "('行政部','张三','213','2010-11-01 07:52:11',NULL,0,'2010/11/1',NULL),"
            "('行政部','张三','213','2010-11-01 07:52:11','',0,'2010/11/1',NULL),"
            "('行政部','张三','213','2010-11-01 07:52:11',NULL,0,'2010/11/1','-1'),"
            "('导医组','李四','214','2010-11-01 08:01:00','迟到',1,'2010/11/1',NULL)"));
    }
    TempDb t;
};

TEST_F(MoveOutTest, CopiesEqualRecordsOnceAndEmptiesTheWorkingTable)
{
    Database& db = t.db();
    db.exec(QStringLiteral("insert into kqkend (id,bm,xm,ygbh,dksj) values (99,'旧','王五','1','2009-01-01 08:00:00')"));
    const MoveOutResult r = Archive::moveOutRecords(db);
    // Worked: all 6 rows leave kqk. Rows 1-3 fold into one record, while the empty-status row, the
    // shi '-1' row and the other employee's row each stay apart, so 1+3 = 4 are archived beside
    // the old row 99.
    EXPECT_EQ(r.removed, 6);
    EXPECT_EQ(r.archived, 4);
    EXPECT_EQ(count(db, "kqk"), 0);
    EXPECT_EQ(records(db, "kqkend"),
              QStringList({"旧|王五|1|2009-01-01 08:00:00|<null>|0|<null>|<null>",
                           "行政部|张三|213|2010-11-01 07:52:11|<null>|0|2010/11/1|<null>",
                           "行政部|张三|213|2010-11-01 07:52:11|<null>|0|2010/11/1|-1",
                           "行政部|张三|213|2010-11-01 07:52:11||0|2010/11/1|<null>",
                           "导医组|李四|214|2010-11-01 08:01:00|迟到|1|2010/11/1|<null>"}));
    // The archived group keeps the id of one of its records.
    EXPECT_EQ(db.scalar(QStringLiteral("select id from kqkend where bz is null and shi is null and xm='张三'")).toInt(), 1);

    const QStringList archive = records(db, "kqkend");
    // A second run over the now empty kqk must move nothing and leave the archive text exactly as
    // it was.
    const MoveOutResult again = Archive::moveOutRecords(db);
    EXPECT_EQ(again.archived, 0);
    EXPECT_EQ(again.removed, 0);
    EXPECT_EQ(records(db, "kqkend"), archive);
}

TEST_F(MoveOutTest, AFailingStatementLeavesEveryRecordWhereItWas)
{
    struct Case {
        const char* name;
        const char* trigger;
    };
    // One trigger aborts the copy into kqkend, the other the delete from kqk. In both cases the
    // other step must be undone as well, leaving kqk whole, kqkend empty and no transaction open.
    const Case cases[] = {
        {"copy fails", "create trigger t before insert on kqkend begin select raise(abort, 'archive full'); end"},
        {"delete fails", "create trigger t before delete on kqk begin select raise(abort, 'kqk locked'); end"},
    };
    Database& db = t.db();
    const QStringList before = records(db, "kqk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(QString::fromUtf8(c.trigger));
        EXPECT_THROW(Archive::moveOutRecords(db), DatabaseError);
        EXPECT_EQ(records(db, "kqk"), before);
        EXPECT_EQ(count(db, "kqkend"), 0);
        EXPECT_EQ(db.transactionDepth(), 0);
        db.exec(QStringLiteral("drop trigger t"));
    }
    Archive::moveOutRecords(db); // and works once the fault is gone
    EXPECT_EQ(count(db, "kqkend"), 4);
}

TEST_F(MoveOutTest, TheSessionsMoveOutClosesBothListsAndIsRefusedDuringAnAnalysis)
{
    // The fixture's connection is released before a Session opens the same file.
    t.database.reset();
    Session s(t.path());
    s.openLists();
    ASSERT_TRUE(s.employeeList().isOpen());

    // While an analysis runs the command is refused before anything happens: the lists stay open
    // and all 6 rows stay in kqk.
    s.setAnalysing(true);
    EXPECT_THROW(Archive::moveOut(s), CommandRefused);
    EXPECT_TRUE(s.punchList().isOpen());
    EXPECT_EQ(count(s.db(), "kqk"), 6);

    s.setAnalysing(false);
    const MoveOutResult r = Archive::moveOut(s);
    EXPECT_EQ(r.archived, 4);
    EXPECT_FALSE(s.punchList().isOpen());
    EXPECT_FALSE(s.employeeList().isOpen());
    EXPECT_EQ(count(s.db(), "kqk"), 0);
}

TEST_F(MoveOutTest, ABackupHoldingTheMovedRowsComesFirstAndWithoutItNothingMoves)
{
    Database& db = t.db();
    const QStringList working = records(db, "kqk");
    t.database.reset();
    Session s(t.path());
    // The plan counts the 6 rows of kqk, not the 4 distinct records that would be archived.
    const MoveOutPlan plan = Archive::describeMoveOut(s);
    EXPECT_EQ(plan.records, 6);
    const QString q = Archive::question(plan);
    EXPECT_TRUE(q.contains(QStringLiteral(" 6 条")) && q.contains(plan.backupFolder)) << q.toStdString();
    {
        // With the backup folder read-only the backup cannot be written, so moveOut throws before
        // copying, deleting or closing anything.
        ReadOnlyBackupFolder readOnly(t.path());
        s.openLists();
        EXPECT_THROW(Archive::moveOut(s), DatabaseError);
        EXPECT_EQ(records(s.db(), "kqk"), working);
        EXPECT_EQ(count(s.db(), "kqkend"), 0);
        EXPECT_TRUE(s.employeeList().isOpen()); // nothing ran, nothing closed
    }
    const MoveOutResult r = Archive::moveOut(s);
    // Once the folder is writable again, the backup is the only file in it, and it holds kqk as it
    // was before the move along with an empty kqkend.
    EXPECT_EQ(backupFiles(t.path()), QStringList{r.backupFile});
    auto backup = Database::open(r.backupFile, Database::OpenMode::Inspect);
    EXPECT_EQ(records(*backup, "kqk"), working);
    EXPECT_EQ(count(*backup, "kqkend"), 0);
    const QString said = Archive::report(r);
    EXPECT_TRUE(said.contains(QStringLiteral("已移出 6 条")) && said.contains(r.backupFile)) << said.toStdString();
}

TEST_F(MoveOutTest, ListsStayClosedWhenTheMoveOutFails)
{
    // The trigger exists before the Session opens, so the move fails in the copy. Unlike the
    // read-only case above, the lists have been closed by then, and they are not reopened.
    t.db().exec(QStringLiteral("create trigger t before insert on kqkend begin select raise(abort, 'no'); end"));
    t.database.reset();
    Session s(t.path());
    s.openLists();
    EXPECT_THROW(Archive::moveOut(s), DatabaseError);
    EXPECT_FALSE(s.punchList().isOpen());
    EXPECT_FALSE(s.employeeList().isOpen());
    EXPECT_EQ(count(s.db(), "kqk"), 6);
}

} // namespace

namespace {

// Many numbers, records without one and equal records: rows enough for
// several counts and more backup steps than one.
void fillMany(Database& db)
{
    // Sixty thousand rows from the count 0..59999. bm and xm follow i%7 and i%301, ygbh is null
    // when i%997 is 0, the time steps a minute every 602 rows, and every fifth row is late. Rows i
    // and i+301 in one 602-row block can be equal: i=1 and i=302 share bm, xm, ygbh '1', minute 0
    // and a null bz.
    db.exec(QStringLiteral(
        "insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr,shi) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 59999) "
        "select '部门'||(i % 7), '员工'||(i % 301), case when i % 997 = 0 then null else ''||(i % 301) end, "
        "datetime('2010-11-01 08:00:00', '+'||(i / 602)||' minutes'), case when i % 5 = 0 then '迟到' end, 0, "
        "'2010/11/1', null from n"));
}

// The rows moved are counted up to the whole table, and the archive holds
// exactly what one statement over the whole table would give it.
TEST(MoveOutBatches, CountUpToTheTableAndArchiveAsOneStatementWould)
{
    TempDb t;
    Database& db = t.db();
    fillMany(db);
    // The expected archive: one row per group of equal records, carrying the group's lowest id, as
    // a single grouped select over the whole table gives it.
    const QueryResult want = db.query(QStringLiteral(
        "select min(id),bm,xm,ygbh,dksj,bz,js,nyr,shi from kqk group by bm,xm,ygbh,dksj,bz,js,nyr,shi order by 1"));
    const qint64 total = count(db, "kqk");
    std::vector<std::pair<qint64, qint64>> heard;
    const MoveOutResult r =
        Archive::moveOutRecords(db, WorkCheck({}, [&](qint64 done, qint64 all) { heard.emplace_back(done, all); }));
    const QueryResult got = db.query(QStringLiteral("select id,bm,xm,ygbh,dksj,bz,js,nyr,shi from kqkend order by 1"));
    ASSERT_EQ(got.rows.size(), want.rows.size());
    for (size_t i = 0; i < got.rows.size(); ++i)
        for (size_t c = 0; c < got.rows[i].size(); ++c) ASSERT_EQ(got.rows[i][c], want.rows[i][c]) << i << ' ' << c;
    EXPECT_EQ(r.removed, total);
    EXPECT_EQ(r.archived, qint64(want.rows.size()));
    EXPECT_LT(r.archived, total); // the fill has equal records
    // More than three reports means the work went in several steps; done must never go back, and
    // the last report covers the whole table.
    ASSERT_GT(heard.size(), 3u);
    for (size_t i = 1; i < heard.size(); ++i) EXPECT_LE(heard[i - 1].first, heard[i].first);
    EXPECT_EQ(heard.back(), std::make_pair(total, total));
}

// "停止" at any question, in the backup or in the move: nothing moves and
// the backup of the unchanged file goes again. The last try runs through.
TEST(MoveOutBatches, AStopAtAnyPointLeavesEveryRecordWhereItWasAndNoBackup)
{
    TempDb t;
    Database& db = t.db();
    fillMany(db);
    const qint64 total = count(db, "kqk");
    // A fingerprint of kqk from its row count, the sum of its ids and the total length of ygbh,
    // compared after each stop.
    const QString sum = QStringLiteral("select count(*) || ':' || sum(id) || ':' || total(length(ygbh)) from kqk");
    const QString before = db.scalar(sum).toText();
    bool stoppedInBackup = false;
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        bool backingUp = true;
        // The question callback stops on the stopAt-th question. backingUp turns false when
        // moveOut's second argument is called or when a report counts over the whole table, so a
        // stop while it is still true fell in the backup.
        const WorkCheck check([&] { return ++asked == stopAt; },
                              [&](qint64, qint64 all) { backingUp = backingUp && all != total; });
        try {
            // Once stopAt is past the last question the run goes through: every row moves and
            // exactly one backup remains, which ends the loop.
            const MoveOutResult r = Archive::moveOut(db, [&] { backingUp = false; }, check);
            EXPECT_EQ(r.removed, total);
            EXPECT_EQ(count(db, "kqk"), 0);
            EXPECT_EQ(backupFiles(t.path()).size(), 1);
            break;
        } catch (const WorkStopped&) {
            stoppedInBackup = stoppedInBackup || backingUp;
        }
        ASSERT_EQ(db.scalar(sum).toText(), before);
        ASSERT_EQ(count(db, "kqkend"), 0);
        ASSERT_TRUE(backupFiles(t.path()).isEmpty());
        ASSERT_LT(stopAt, 100);
    }
    EXPECT_TRUE(stoppedInBackup);
}

} // namespace
