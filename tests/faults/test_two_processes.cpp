// Two processes writing to one kq.mdb: the one that finds the file in use
// waits for the other's command to end, and says so if the wait runs out.
#include "session/session.h"
#include "faults/faultfixture.h"
#include "testsupport.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the tallyvane command-line tool as child processes against one database while this process
// holds or repeats writes on it. The checks are that each side waits for the other's write to end,
// that a wait cut short ends in exit status 1 with a busy message and no change, and that opens
// and closes of the database files by another thread leave every commit intact. Cli starts the
// tool when constructed and finish collects its exit code and output, while count tallies rows
// through a Database. InsertOne is the row the tool or the program adds, found again by ygbh 9001.
const char* const InsertOne = "insert into kqk (bm,xm,ygbh,dksj,nyr) values ('测试','命令行','9001','2010-12-01 08:00:00','x')";

qint64 count(Database& db, const char* where)
{
    // The condition is spliced in as raw SQL text, so callers pass fixed literals, such as "1" to
    // count every row.
    return db.scalar(QStringLiteral("select count(*) from kqk where %1").arg(QString::fromUtf8(where))).toInt();
}

struct Cli {
    QProcess p;
    // A negative timeoutMs leaves the inherited environment as it is, so the tool keeps its own
    // wait length.
    explicit Cli(const QString& dir, const QStringList& args, int timeoutMs = -1)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (timeoutMs >= 0) env.insert(QStringLiteral("TALLYVANE_BUSY_TIMEOUT_MS"), QString::number(timeoutMs));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral(TV_CLI), args);
        p.waitForStarted();
    }
    CliResult finish()
    {
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST(TwoProcesses, CommandLineWaitsForTheProgramsCommandToEnd)
{
    TempDb t;
    faults::makeMonth(t.path(), 3);
    Database& db = t.db();
    db.beginTransaction();
    db.exec(QStringLiteral("update kqk set bz='程序' where id=1"));
    Cli writer(t.dir(), {QStringLiteral("sql"), QString::fromUtf8(InsertOne)});
    Cli importer(t.dir(), {QStringLiteral("import"), fixturePath(QStringLiteral("2010-11.csv"))});
    QThread::msleep(1500); // both are now waiting for the write lock
    EXPECT_EQ(writer.p.state(), QProcess::Running);
    // Committing frees the write lock, so both children go on and the update, the insert and the
    // import's rows each land.
    db.commit();
    const CliResult w = writer.finish(), i = importer.finish();
    EXPECT_EQ(w.status, 0) << w.err.toStdString();
    EXPECT_EQ(i.status, 0) << i.err.toStdString();
    EXPECT_EQ(count(db, "ygbh='9001'"), 1);
    EXPECT_EQ(count(db, "bz='程序'"), 1);
    EXPECT_GT(count(db, "xm='张三'"), 0);
}

TEST(TwoProcesses, ProgramWaitsForTheCommandLinesImport)
{
    TempDb t;
    faults::makeMonth(t.path(), 3);
    const QString file = t.tmp.filePath(QStringLiteral("2010-12.csv"));
    faults::writeExport(file, 400);
    Session session(t.path());
    session.openLists();
    Cli importer(t.dir(), {QStringLiteral("import"), file});
    // Write through the program's own connection while the import holds the file.
    for (int i = 0; i < 20 && importer.p.state() == QProcess::Running; ++i) {
        // Each update has to wait whenever the import holds the lock; the loop makes at most 20
        // tries and stops early once the import has exited.
        session.db().exec(QStringLiteral("update kqk set shi='' where id=1"));
        QThread::msleep(50);
    }
    session.db().exec(QString::fromUtf8(InsertOne));
    const CliResult r = importer.finish();
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(count(session.db(), "ygbh='9001'"), 1);
    EXPECT_GT(count(session.db(), "cast(ygbh as integer) >= 6000"), 0);
}

TEST(TwoProcesses, AWaitThatRunsOutIsReportedAndChangesNothing)
{
    TempDb t;
    faults::makeMonth(t.path(), 3);
    Database& db = t.db();
    const qint64 before = count(db, "1");
    db.beginTransaction();
    db.exec(QStringLiteral("update kqk set bz='程序' where id=1"));
    Cli writer(t.dir(), {QStringLiteral("sql"), QString::fromUtf8(InsertOne)}, 300);
    Cli importer(t.dir(), {QStringLiteral("import"), fixturePath(QStringLiteral("2010-11.csv"))}, 300);
    // Both children are finished before the commit, so each 300 ms wait runs out while the
    // transaction still holds the lock.
    const CliResult w = writer.finish(), i = importer.finish();
    db.commit();
    for (const CliResult& r : {w, i}) {
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("正被另一个程序使用"))) << r.err.toStdString();
    }
    // The total is unchanged because neither the insert nor the import got in, while the program's
    // own update survives its commit.
    EXPECT_EQ(count(db, "1"), before);
    EXPECT_EQ(count(db, "bz='程序'"), 1);
}

// Another thread of this process opening and closing the database's files
// (as a file dialog reading file types does) must not unlock our writes: the
// reader process would otherwise take the log index for unused and reset it
// under them.
TEST(TwoProcesses, DescriptorsClosedElsewhereInTheProcessKeepItsLocks)
{
    TempDb t;
    faults::makeMonth(t.path(), 3);
    Database& db = t.db();
    const int rows = int(db.scalar(QStringLiteral("select count(*) from kqk")).toInt());
    std::atomic<bool> stop{false};
    std::thread peeker([&] {
        const QByteArray base = QFile::encodeName(t.path());
        while (!stop) {
            for (const char* suffix : {"", "-wal", "-shm"}) {
                // Under POSIX record locks, closing any descriptor of a file drops all of this
                // process's locks on that file, which is the loss the test guards against.
                const int fd = ::open((base + suffix).constData(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            QThread::usleep(500);
        }
    });
    QProcess reader;
    reader.setWorkingDirectory(t.dir());
    // The shell loops for as long as its parent, this test, is alive, and $0 is the tool's path
    // passed as the extra argument.
    reader.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("while kill -0 $PPID 2>/dev/null; do \"$0\" sql 'select count(*) from kqk where js=0' "
                                                       ">/dev/null; done"),
                                        QStringLiteral(TV_CLI)});
    ASSERT_TRUE(reader.waitForStarted());
    const int commits = 400;
    for (int i = 0; i < commits; ++i) {
        Transaction tx(db);
        // The id cycles from 1 to rows, so the expected sum of 400 counts each of the commits
        // once.
        db.exec(QStringLiteral("update kqk set js=js+1 where id=:id"), {{":id", i % rows + 1}});
        tx.commit();
        if (i % 20 == 0) QThread::msleep(5); // let the reader open the file between our commits
    }
    stop = true;
    peeker.join();
    reader.kill();
    reader.waitForFinished();
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toText(), QStringLiteral("ok"));
    EXPECT_EQ(db.scalar(QStringLiteral("select sum(js) from kqk")).toInt(), commits);
}

} // namespace
