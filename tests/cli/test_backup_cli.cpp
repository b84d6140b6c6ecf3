// backup and restore from the command line, and the backup that archive
// takes first.
#include "faults/faultfixture.h"
#include "store/backup.h"
#include "store/databasekey.h"
#include "testsupport.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
// SQLCipher declares sqlite3_key only when SQLITE_HAS_CODEC is defined before its header is
// included.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

// Each test gets kq.mdb in its own temporary folder, with three kqk rows (the first two equal) and
// one archive row with id 7; cli runs the command-line program in that folder.
class BackupCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("kq.mdb"));
        auto db = Database::open(path);
        db->exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr) values "
                                "('行政部','张三','213','2010-11-01 07:52:11','正常',1,'2010/11/1'),"
                                "('行政部','张三','213','2010-11-01 07:52:11','正常',1,'2010/11/1'),"
                                "('导医组','李四','214','2010-11-02 08:01:00',NULL,0,'2010/11/2')"));
        db->exec(QStringLiteral("insert into kqkend (id,bm,xm,ygbh,dksj) values (7,'旧','王五','1','2009-01-01 08:00:00')"));
    }
    CliResult cli(const QStringList& args) { return runCli(dir.path(), args); }
    QTemporaryDir dir;
    QString path;
};

// The program's own key, in place of a key text.
constexpr const char* ProgramKey = "";

// A file made with the SQL engine alone: plain, keyed with keyText, or keyed
// as the program keys its files.
void makeForeign(const QString& file, const char* keyText, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    // The program's own key is applied through DatabaseKey together with the 4096-byte cipher page
    // size; a null keyText leaves the file plain, and any other text keys it through sqlite3_key.
    if (keyText == ProgramKey) {
        DatabaseKey::apply(db);
        sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
    } else if (keyText) {
        sqlite3_key(db, keyText, int(strlen(keyText)));
    }
    // The SQL must run, so each case file really holds the tables the restore then judges.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(BackupCli, ArchiveBacksUpFirstAndSaysWhere)
{
    const CliResult r = cli({"archive"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    // Worked: all 3 kqk rows are removed, and the two equal ones fold into one, so 2 records are
    // archived.
    EXPECT_EQ(lines[0], "archived 2 records, removed 3 rows from kqk");
    const QStringList backups = backupFiles(path);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(lines[1], "backup " + backups[0]);
    // The backup was taken before the move: it still has the 3 kqk rows and only the 1 old archive
    // row.
    EXPECT_EQ(rowsIn(backups[0], "kqk"), 3);
    EXPECT_EQ(rowsIn(backups[0], "kqkend"), 1);
}

TEST_F(BackupCli, ArchiveWithoutRoomForTheBackupChangesNothing)
{
    // A digest of the database's content, compared once the folder is writable again.
    const QByteArray before = faults::contentDigest(path);
    {
        ReadOnlyBackupFolder readOnly(path);
        const CliResult r = cli({"archive"});
        EXPECT_EQ(r.status, 1);
        // Exit 1, the read-only folder message on stderr and nothing on stdout; afterwards content
        // and backup folder are as before.
        EXPECT_TRUE(r.err.contains(QStringLiteral("备份文件夹是只读的"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(faults::contentDigest(path), before);
    EXPECT_TRUE(backupFiles(path).isEmpty());
}

TEST_F(BackupCli, RestoreBringsTheRecordsBackAndKeepsTheReplacedFile)
{
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    const CliResult b = cli({"backup", saved});
    ASSERT_EQ(b.status, 0) << b.err.toStdString();
    EXPECT_EQ(b.out, "backup " + saved + "\n");
    // The digest of the saved state, taken before the sql commands change kqk.
    const QByteArray digest = faults::contentDigest(path);
    ASSERT_EQ(cli({"sql", "delete from kqk"}).status, 0);
    ASSERT_EQ(cli({"sql", "insert into kqk (xm,ygbh,dksj) values ('新','9','2010-12-01 08:00:00')"}).status, 0);

    const CliResult r = cli({"restore", saved});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(faults::contentDigest(path), digest);
    // The replaced file is one more backup, holding what it held.
    const QStringList backups = backupFiles(path);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(r.out.contains(backups[0])) << r.out.toStdString();
    {
        auto replaced = Database::open(backups[0], Database::OpenMode::Inspect);
        // The replaced file is opened for inspection only; it holds just the row inserted after
        // the backup.
        EXPECT_EQ(replaced->scalar("select group_concat(xm) from kqk").toText(), "新");
    }
    // The restored file works as the database: new ids follow the old ones.
    ASSERT_EQ(cli({"sql", "insert into kqk (xm,ygbh,dksj) values ('后','9','2010-12-01 08:00:00')"}).status, 0);
    // The saved file has ids 1 to 3, so the first insert after restoring gets 4.
    EXPECT_EQ(cli({"sql", "select id from kqk where xm='后'"}).out, "id\n4\n");
    auto db = Database::open(path, Database::OpenMode::OpenExisting);
    EXPECT_EQ(db->scalar("PRAGMA integrity_check").toText(), "ok");
}

TEST_F(BackupCli, RestoreRefusesAFileThatIsNotABackup)
{
    const QString plain = dir.filePath(QStringLiteral("plain.mdb"));
    makeForeign(plain, nullptr, "create table kqk (id integer); insert into kqk values (1)");
    const QString otherKey = dir.filePath(QStringLiteral("other-key.mdb"));
    makeForeign(otherKey, "another key", "create table kqk (id integer); insert into kqk values (1)");
    const QString foreign = dir.filePath(QStringLiteral("foreign.mdb"));
    makeForeign(foreign, ProgramKey, "create table kqk (id integer); create table notes (t text)");
    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write("部门,姓名\n");
    }
    struct Case {
        QString file;
        const char* says;
    };
    // Each case pairs a file with a part of the message its refusal must contain. The plain,
    // otherly keyed and text files all fail on the key. The program-keyed file without the
    // program's tables fails with a different message, and so does a missing file and the current
    // database itself.
    const Case cases[] = {{plain, "密钥"},
                          {otherKey, "密钥"},
                          {foreign, "不是考勤数据库"},
                          {text, "密钥"},
                          {dir.filePath("missing.mdb"), "不存在"},
                          {path, "当前的数据库"}};
    const QByteArray before = faults::contentDigest(path);
    const QByteArray foreignBytes = fileBytes(foreign);
    for (const Case& c : cases) {
        const CliResult r = cli({"restore", c.file});
        EXPECT_EQ(r.status, 1) << c.file.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.file.toStdString() << ": " << r.err.toStdString();
    }
    // After every refusal, the current database, the source file and the backup folder are as
    // before, and no file matching *.restore-* remains in the folder.
    EXPECT_EQ(faults::contentDigest(path), before);
    EXPECT_EQ(fileBytes(foreign), foreignBytes);
    EXPECT_TRUE(backupFiles(path).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList({"*.restore-*"}, QDir::Files).size(), 0);
}

TEST_F(BackupCli, RestoreIsRefusedWhileAnotherProcessHasTheFileOpen)
{
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    ASSERT_EQ(cli({"backup", saved}).status, 0);
    const QByteArray before = faults::contentDigest(path);
    {
        // This test process is the other one: its connection idles, open.
        auto holder = Database::open(path, Database::OpenMode::OpenExisting);
        holder->scalar("select count(*) from kqk");
        // The restore is refused while holder's connection is open, and holder still reads the 3
        // rows.
        const CliResult r = cli({"restore", saved});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("正被另一个程序使用"))) << r.err.toStdString();
        EXPECT_EQ(holder->scalar("select count(*) from kqk").toInt(), 3);
    }
    EXPECT_EQ(faults::contentDigest(path), before);
    // Once holder is gone, the same restore runs.
    EXPECT_EQ(cli({"restore", saved}).status, 0);
}

TEST_F(BackupCli, RestoreIntoAnEmptyPlace)
{
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    // A backup without a file is written into the backup folder. That file is moved to saved and
    // the database removed, so the restore has no file to replace.
    ASSERT_EQ(cli({"backup"}).status, 0);
    ASSERT_TRUE(QFile::rename(backupFiles(path).value(0), saved));
    const QByteArray digest = faults::contentDigest(path);
    ASSERT_TRUE(QFile::remove(path));
    const CliResult r = cli({"restore", saved});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(faults::contentDigest(path), digest);
}

TEST_F(BackupCli, RestoreThroughALinkRestoresItsTargetAndKeepsTheLink)
{
    const QString real = dir.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkdir(real));
    const QString target = real + QStringLiteral("/kq.mdb");
    ASSERT_TRUE(QFile::rename(path, target));
    const QString link = dir.filePath(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    // --db names the link for every command; the restore must write through to target and leave
    // link a link pointing at it.
    ASSERT_EQ(cli({"--db", link, "backup", saved}).status, 0);
    const QByteArray digest = faults::contentDigest(target);
    ASSERT_EQ(cli({"--db", link, "sql", "delete from kqk"}).status, 0);

    const CliResult r = cli({"--db", link, "restore", saved});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(faults::contentDigest(target), digest);
    EXPECT_EQ(cli({"--db", link, "sql", "select count(*) from kqk"}).out, "count(*)\n3\n");
}

TEST_F(BackupCli, FilesHoldingPunchesAreTheOwnersAloneWhateverTheUmask)
{
    // A zero umask would leave files readable by others unless the program sets their permissions
    // itself.
    const mode_t old = ::umask(0);
    const QString fresh = dir.filePath(QStringLiteral("fresh.mdb"));
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    EXPECT_EQ(cli({"--db", fresh, "init"}).status, 0);
    EXPECT_EQ(cli({"backup", saved}).status, 0);
    EXPECT_EQ(cli({"backup"}).status, 0);
    EXPECT_EQ(cli({"restore", saved}).status, 0);
    const QString x = dir.filePath(QStringLiteral("sheet.xlsx")), p = dir.filePath(QStringLiteral("sheet.pdf"));
    const QString rx = dir.filePath(QStringLiteral("report.xlsx")), rp = dir.filePath(QStringLiteral("report.pdf"));
    EXPECT_EQ(cli({"sheet", "2010-11", "--xlsx", x, "--pdf", p}).status, 0);
    EXPECT_EQ(cli({"report", "--xlsx", rx, "--pdf", rp}).status, 0);
    ::umask(old);
    QStringList files{fresh, saved, path, x, p, rx, rp};
    files << backupFiles(path);
    // Seven named files plus the two in the backup folder: the one from the backup without a file,
    // and the one the restore makes.
    ASSERT_EQ(files.size(), 9); // the restore's backup of the replaced file too
    for (const QString& f : files) {
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0) << f.toStdString();
        // Only the permission bits are compared: read and write for the owner, nothing for group
        // or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.toStdString();
    }
}

} // namespace
