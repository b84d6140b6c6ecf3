// A password of the user's own on the database, from the command line: set,
// change and remove it; every command then asks for it.
#include "store/backup.h"
#include "store/database.h"
#include "store/databasekey.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
// Defined before the SQLCipher header so that its codec declarations are available.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened reads as empty, so it compares unequal to any real content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether file opens with this password and holds its tables.
bool opensWith(const QString& file, const QByteArray& password)
{
    sqlite3* db = nullptr;
    // The file is opened read-only, so checking never changes it. After the key, the cipher page
    // size and key derivation count are set before the first read, and the count on kqk succeeds
    // only if the key decrypts a file holding that table.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    DatabaseKey::apply(db, password); // empty: the built-in key
    sqlite3_exec(db, "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000", nullptr, nullptr, nullptr);
    const bool ok = sqlite3_exec(db, "select count(*) from kqk", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Exit status, stderr, and everything the child wrote to its terminal.
struct TerminalRun {
    int status = -1;
    QString err, terminal;
};

class PasswordCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("kq.mdb"));
        auto db = Database::open(path);
        db->exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr) values "
                                "('行政部','甲一','213','2010-11-01 07:52:11','正常',1,'2010/11/1'),"
                                "('导医组','乙二','214','2010-11-02 08:01:00',NULL,0,'2010/11/2')"));
    }
    // No terminal: the child starts a session of its own.
    CliResult cli(const QStringList& args, const QString& password = QString(), const QString& newPassword = QString(),
                  bool setEmptyNew = false)
    {
        // Both password variables are dropped from the inherited environment, so only the
        // arguments decide them: a null password leaves its variable unset, and setEmptyNew sets
        // TALLYVANE_NEW_PASSWORD to an empty value.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TALLYVANE_PASSWORD"));
        env.remove(QStringLiteral("TALLYVANE_NEW_PASSWORD"));
        if (!password.isNull()) env.insert(QStringLiteral("TALLYVANE_PASSWORD"), password);
        if (!newPassword.isNull() || setEmptyNew) env.insert(QStringLiteral("TALLYVANE_NEW_PASSWORD"), newPassword);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        // setsid without opening a terminal leaves the child no controlling terminal, so it cannot
        // prompt for a password.
        p.setChildProcessModifier([] { ::setsid(); });
        p.start(QStringLiteral(TV_CLI), args);
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // The same on a terminal of its own: each answer typed once its question
    // ("：") shows, as a user would.
    TerminalRun onTerminal(const QStringList& args, const QStringList& answers)
    {
        // The master side of a new pseudo-terminal; O_NOCTTY keeps it from becoming the test
        // process's controlling terminal.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        ::grantpt(master);
        ::unlockpt(master);
        const QByteArray slave = ::ptsname(master);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TALLYVANE_PASSWORD"));
        env.remove(QStringLiteral("TALLYVANE_NEW_PASSWORD"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        // In a new session, opening the slave without O_NOCTTY makes it the controlling terminal;
        // the descriptor can then be closed, since the terminal stays with the session.
        p.setChildProcessModifier([slave] {
            ::setsid();
            const int fd = ::open(slave.constData(), O_RDWR); // the session's controlling terminal
            if (fd >= 0) ::close(fd);
        });
        p.start(QStringLiteral(TV_CLI), args);
        QByteArray shown;
        qsizetype asked = 0;
        // Every 20 ms until the child exits, all pending output is read without blocking, then one
        // answer is written for each full-width colon seen so far that has not been answered.
        // Worked: with four answers and three prompts, only three answers are sent.
        while (!p.waitForFinished(20)) {
            pollfd pf{master, POLLIN, 0};
            char buf[512];
            while (::poll(&pf, 1, 0) > 0 && (pf.revents & POLLIN)) {
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0) break;
                shown.append(buf, n);
            }
            const qsizetype questions = QString::fromUtf8(shown).count(QStringLiteral("："));
            while (asked < questions && asked < answers.size()) {
                const QByteArray line = answers[asked++].toUtf8() + '\n';
                EXPECT_EQ(::write(master, line.constData(), size_t(line.size())), line.size());
            }
        }
        ::close(master);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()), QString::fromUtf8(shown)};
    }
    QTemporaryDir dir;
    QString path;
};

const QStringList CountPunches{"sql", "select count(*) from kqk"};

TEST_F(PasswordCli, SetChangeAndRemoveRekeyTheFileAndEveryCommandThenAsks)
{
    // Setting the first password needs no current one: only the new password is passed.
    CliResult r = cli({"password", "set"}, QString(), "first secret");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("password set")) << r.out.toStdString();
    EXPECT_TRUE(opensWith(path, "first secret"));
    EXPECT_FALSE(opensWith(path, ""));
    // The backup written first is keyed as the file was: the built-in key.
    ASSERT_EQ(backupFiles(path).size(), 1);
    // backupFiles gives names, so each one is joined to the backup folder before it is opened.
    EXPECT_TRUE(opensWith(QDir(Backup::folderFor(path)).filePath(backupFiles(path)[0]), ""));

    r = cli(CountPunches);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("needs a password")) << r.err.toStdString();
    r = cli(CountPunches, "first secret");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed().split(u'\n').last(), "2");

    const QByteArray before = bytesOf(path);
    r = cli(CountPunches, "wrong");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("密码错误")) && r.err.contains("wrong password")) << r.err.toStdString();
    EXPECT_EQ(bytesOf(path), before); // byte for byte
    r = cli({"password", "change"}, "wrong", "second");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(bytesOf(path), before);

    r = cli({"password", "change"}, "first secret", "second");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(opensWith(path, "second"));
    // A backup of a file with a password is keyed with it.
    r = cli({"backup"}, "second");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The backup's path is the word after the first space of its output line.
    const QString keyed = r.out.trimmed().section(u' ', 1);
    EXPECT_TRUE(opensWith(keyed, "second"));

    r = cli({"password", "remove"}, "second");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(opensWith(path, ""));
    // The built-in key opens it whether or not a password is given.
    EXPECT_EQ(cli(CountPunches).status, 0);
    EXPECT_EQ(cli(CountPunches, "anything").status, 0);

    // A backup with a password of its own is restored with it, and the
    // file then needs it.
    r = cli({"restore", keyed});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(opensWith(path, ""));
    r = cli({"restore", keyed}, "second");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(opensWith(path, "second"));
    EXPECT_EQ(cli(CountPunches, "second").out.trimmed().split(u'\n').last(), "2");
}

// Every command that opens the file: refused with a wrong password, the file
// left byte for byte; run with the right one.
TEST_F(PasswordCli, EveryCommandWantsThePassword)
{
    ASSERT_EQ(cli({"password", "set"}, QString(), "pw").status, 0);
    ASSERT_EQ(cli(CountPunches, "pw").status, 0); // the first opening turns the log on
    const std::vector<QStringList> commands{
        {"stats"},
        {"query", "2010-11-01", "2010-11-30"},
        {"sheet", "2010-11"},
        {"calendar", "2010-11-06", "work"},
        {"analyse", "--all"},
        {"import", QStringLiteral(TV_SOURCE_DIR "/tests/data/2010-11.csv")},
        {"report", "--xlsx", "r.xlsx"},
        {"backup"},
        {"archive"},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        // Bytes are taken before each command so that a refused command can be held to leave the
        // file exactly as it was.
        const QByteArray before = bytesOf(path);
        CliResult r = cli(args, "wrong");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("密码错误"))) << r.err.toStdString();
        EXPECT_EQ(bytesOf(path), before);
        r = cli(args, "pw");
        // Opened: whatever the command then says of the data (no shifts set up, say).
        EXPECT_FALSE(r.err.contains(QStringLiteral("密码")) || r.err.contains(QStringLiteral("无法打开"))) << r.err.toStdString();
        // Exit 2 is a usage error, so anything else means the command got past its arguments.
        EXPECT_NE(r.status, 2);
    }
}

TEST_F(PasswordCli, RefusalsLeaveTheFileAsItWas)
{
    struct Case {
        const char* what;
        QStringList args;
        QString password, newPassword;
        bool emptyNew;
        const char* said;
    };
    // Each refusal on the unkeyed file names its cause: an empty new password, no new password
    // with no terminal to ask on, change or remove when no password is set, and an unknown word.
    const std::vector<Case> onBuiltInKey{
        {"an empty new password", {"password", "set"}, QString(), QString(), true, "不能为空"},
        {"no new password and no terminal", {"password", "set"}, QString(), QString(), false, "TALLYVANE_NEW_PASSWORD"},
        {"change without a password", {"password", "change"}, QString(), "x", false, "password set"},
        {"remove without a password", {"password", "remove"}, QString(), QString(), false, "password set"},
        {"no such word", {"password", "show"}, QString(), QString(), false, "set, change, remove"},
    };
    const QByteArray before = bytesOf(path);
    for (const Case& c : onBuiltInKey) {
        SCOPED_TRACE(c.what);
        const CliResult r = cli(c.args, c.password, c.newPassword, c.emptyNew);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_TRUE(backupFiles(path).isEmpty());
    }
    ASSERT_EQ(cli({"password", "set"}, QString(), "pw").status, 0);
    const QByteArray keyed = bytesOf(path);
    // set on a file that already has a password is refused and points to password change.
    const CliResult r = cli({"password", "set"}, "pw", "other");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("password change")) << r.err.toStdString();
    EXPECT_EQ(bytesOf(path), keyed);
}

// A file of another program: never asked for a password, left as it was.
TEST_F(PasswordCli, AForeignFileIsNotAskedForAPassword)
{
    // A plain SQLite file with no key and a table of its own.
    const QString foreign = dir.filePath(QStringLiteral("plain.db"));
    sqlite3* db = nullptr;
    sqlite3_open(foreign.toUtf8().constData(), &db);
    sqlite3_exec(db, "create table t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QByteArray before = bytesOf(foreign);
    // The program cannot open it and exits 1, but the error says nothing of a password and the
    // file is not written.
    const CliResult r = cli({"--db", foreign, "sql", "select 1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.contains("password")) << r.err.toStdString();
    EXPECT_EQ(bytesOf(foreign), before);
}

TEST_F(PasswordCli, OnATerminalItIsAskedThreeTimesWithoutEcho)
{
    ASSERT_EQ(cli({"password", "set"}, QString(), "pw").status, 0);
    const QByteArray before = bytesOf(path);
    // Four answers are ready but the prompt shows three times, so the fourth is never typed and
    // the run fails with the wrong-password message.
    TerminalRun t = onTerminal(CountPunches, {"one", "two", "three", "four"});
    EXPECT_EQ(t.status, 1);
    EXPECT_TRUE(t.err.contains(QStringLiteral("密码错误"))) << t.err.toStdString();
    EXPECT_EQ(t.terminal.count(QStringLiteral("的密码：")), 3) << t.terminal.toStdString();
    EXPECT_FALSE(t.terminal.contains("two")) << t.terminal.toStdString(); // not echoed
    EXPECT_EQ(bytesOf(path), before);

    // A wrong first answer followed by the right one still opens the file.
    t = onTerminal(CountPunches, {"wrong", "pw"});
    EXPECT_EQ(t.status, 0) << t.err.toStdString();
    const QByteArray opened = bytesOf(path);

    // A new password is typed twice; answers that differ change nothing.
    t = onTerminal({"password", "change"}, {"pw", "new one", "new two"});
    EXPECT_EQ(t.status, 1);
    EXPECT_TRUE(t.err.contains(QStringLiteral("不一致"))) << t.err.toStdString();
    EXPECT_EQ(bytesOf(path), opened);
    // The same new password typed twice rekeys the file.
    t = onTerminal({"password", "change"}, {"pw", "new one", "new one"});
    EXPECT_EQ(t.status, 0) << t.err.toStdString();
    EXPECT_TRUE(opensWith(path, "new one"));
}

// Another process on the file: the rekey would rename a file under it.
TEST_F(PasswordCli, RefusedWhileAnotherProcessHasTheFileOpen)
{
    // This test's own open connection; the set must be refused, the file keeps the built-in key,
    // and the connection still reads both rows.
    auto other = Database::open(path);
    const CliResult r = cli({"password", "set"}, QString(), "pw");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("请先关闭使用它的程序"))) << r.err.toStdString();
    EXPECT_TRUE(opensWith(path, ""));
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from kqk")).toInt(), 2);
}

} // namespace
