// Backups: keyed, whole, one moment of the file, named by the time, the
// newest kept, and never written into a folder marked read-only.
#include "store/backup.h"
#include "store/database.h"
#include "store/errors.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

// Puts distinct rows in kqk (one with a NULL bz), kqkend (with an explicit id) and dksjszk, so a
// copy that loses a row, a NULL or an id shows up in the comparisons.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.db().exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr) values "
                                   "('行政部','张三','213','2010-11-01 07:52:11','正常',1,'2010/11/1'),"
                                   "('导医组','李四','214','2010-11-01 08:01:00',NULL,0,'2010/11/1')"));
        t.db().exec(QStringLiteral("insert into kqkend (id,bm,xm,ygbh,dksj) values (7,'旧','王五','1','2009-01-01 08:00:00')"));
        t.db().exec(QStringLiteral("insert into dksjszk (bcm,dkc,dksj) values ('白班','1/2','8:00')"));
    }
    TempDb t;
};

TEST_F(BackupTest, ACopyOpensWithTheKeyAndHoldsEveryTable)
{
    const QString file = Backup::writeToFolder(t.db());
    // The name is the backup folder, then kq- with eight digits, a dash, six digits and .mdb.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/backup/kq-\\d{8}-\\d{6}\\.mdb$")).match(file).hasMatch())
        << file.toStdString();
    EXPECT_EQ(backupFiles(t.path()), QStringList{file});
    auto copy = Database::open(file, Database::OpenMode::Inspect);
    // Each query runs on both files and must give the same text; the sqlite_sequence query checks
    // that the engine's id counter came across too.
    for (const char* sql : {"select group_concat(xm || ygbh || coalesce(bz, '-')) from (select * from kqk order by id)",
                            "select group_concat(id || xm) from kqkend", "select count(*) from dksjszk",
                            "select group_concat(name || '=' || val) from qtszk", "select seq from sqlite_sequence"})
        EXPECT_EQ(copy->scalar(sql).toText(), t.db().scalar(sql).toText()) << sql;
    EXPECT_EQ(copy->scalar("PRAGMA integrity_check").toText(), "ok");
    // Keyed: without the key it is no database.
    sqlite3* plain = nullptr;
    // Opening without the key succeeds because SQLite reads no page yet; the first read of the
    // schema must then fail.
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(plain, "select count(*) from sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(plain);
    // Nothing but the backup itself is left in the folder.
    EXPECT_EQ(QDir(Backup::folderFor(t.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Taken inside a removal's transaction, the copy holds what the file held
// committed when the removal began, not the removal's own changes.
TEST_F(BackupTest, TheCopyIsWhatTheFileHoldsCommitted)
{
    // The delete is still uncommitted when the copy is taken, so the copy keeps both rows while
    // the source ends with none.
    Transaction tx(t.db());
    t.db().exec("delete from kqk");
    const QString file = Backup::writeToFolder(t.db());
    tx.commit();
    EXPECT_EQ(rowsIn(file, "kqk"), 2);
    EXPECT_EQ(t.db().scalar("select count(*) from kqk").toInt(), 0);
}

TEST_F(BackupTest, TheNewestAreKeptAndNamesNeverCollide)
{
    QStringList written;
    // Kept + 3 copies are written in quick succession; removeDuplicates returning 0 shows that
    // every name is distinct, even within one second.
    for (int i = 0; i < Backup::Kept + 3; ++i) written << Backup::writeToFolder(t.db());
    EXPECT_EQ(written.removeDuplicates(), 0);
    const QStringList kept = backupFiles(t.path());
    ASSERT_EQ(kept.size(), Backup::Kept);
    // The three oldest are gone and each of the last Kept written is still there.
    for (const QString& f : written.mid(3)) EXPECT_TRUE(kept.contains(f)) << f.toStdString();
    // Same second: the second file of the second gets "-2", the tenth "-10".
    const QRegularExpression suffix(QStringLiteral("kq-\\d{8}-\\d{6}(-\\d+)?\\.mdb$"));
    for (const QString& f : kept) EXPECT_TRUE(suffix.match(f).hasMatch()) << f.toStdString();
}

TEST_F(BackupTest, AReadOnlyFolderOrATakenNameIsRefusedWithTheReason)
{
    {
        // The guard removes the folder's write bits until the end of this block.
        ReadOnlyBackupFolder readOnly(t.path());
        try {
            Backup::writeToFolder(t.db());
            FAIL() << "wrote into a read-only folder";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("只读"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("操作未执行"))) << e.what();
        }
    }
    // Once the permissions are restored, not even a hidden partial copy is left behind.
    EXPECT_TRUE(QDir(Backup::folderFor(t.path())).entryList(QDir::Files | QDir::Hidden).isEmpty());

    const QString named = t.tmp.filePath(QStringLiteral("mine.mdb"));
    Backup::writeToFile(t.db(), named);
    EXPECT_EQ(rowsIn(named, "kqk"), 2);
    const QByteArray before = fileBytes(named);
    // Writing to a file that already exists is refused, and its bytes stay exactly as the first
    // write left them.
    EXPECT_THROW(Backup::writeToFile(t.db(), named), DatabaseError);
    EXPECT_EQ(fileBytes(named), before);
}

TEST_F(BackupTest, AHalfCopyLeftByAKilledProcessIsCleared)
{
    const QDir folder(Backup::folderFor(t.path()));
    QDir().mkpath(folder.path());
    // No process has this number (above the kernel's pid limit).
    const QString abandoned = folder.filePath(QStringLiteral(".kq-20101130-183005.mdb.tmp-2147483000"));
    QFile(abandoned).open(QIODevice::WriteOnly);
    Backup::writeToFolder(t.db());
    EXPECT_FALSE(QFile::exists(abandoned));
    EXPECT_EQ(backupFiles(t.path()).size(), 1);
}

} // namespace
