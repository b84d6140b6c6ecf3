// A kq.mdb that an ordinary user may read but not write (or whose folder
// they may not write): reading commands work, writing ones say the file is
// read-only, and nothing is made beside it. The suite runs as root in CI, so
// the commands run in a child that drops to nobody first.
#include "testsupport.h"
#include "store/database.h"
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

struct UserRun {
    int status = -1;
    QString out, err;
};

// tallyvane-cli (a copy in dir, so that no folder above the build keeps
// nobody out) run in dir as nobody, or as this user when not root.
UserRun runAsUser(const QString& dir, const QString& cli, const QStringList& args)
{
    const QByteArray outFile = QFile::encodeName(dir + QStringLiteral("/../out.txt"));
    const QByteArray errFile = QFile::encodeName(dir + QStringLiteral("/../err.txt"));
    QList<QByteArray> argBytes{QFile::encodeName(cli)};
    for (const QString& a : args) argBytes << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(dir);
    const QByteArray home = "HOME=" + where;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open(outFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(121);
        if (chdir(where.constData()) != 0) _exit(122);
        char* env[] = {const_cast<char*>(home.constData()), const_cast<char*>("LC_ALL=C.UTF-8"),
                       const_cast<char*>("QT_QPA_PLATFORM=offscreen"), nullptr};
        execve(argv[0], argv.data(), env);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    UserRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = QString::fromUtf8(fileBytes(QString::fromUtf8(outFile)));
    run.err = QString::fromUtf8(fileBytes(QString::fromUtf8(errFile)));
    return run;
}

class ReadOnlyUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Everyone may pass through; the database folder is set per case.
        ASSERT_EQ(::chmod(QFile::encodeName(m_tmp.path()).constData(), 0755), 0);
        m_dir = m_tmp.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkdir(m_dir));
        m_cli = m_tmp.filePath(QStringLiteral("tallyvane-cli"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TV_CLI), m_cli));
        ASSERT_EQ(::chmod(QFile::encodeName(m_cli).constData(), 0755), 0);
        m_db = m_dir + QStringLiteral("/kq.mdb");
        auto db = Database::open(m_db);
        db->exec(QStringLiteral("INSERT INTO kqk (bm, xm, ygbh, dksj, nyr) VALUES "
                                "('办公室', '测试丁', '4', '2010-11-01 08:00:00', '2010-11-01'),"
                                "('办公室', '测试丁', '4', '2010-11-01 17:30:00', '2010-11-01')"));
        db.reset(); // the last connection folds its log in and removes it
        ASSERT_FALSE(QFile::exists(m_db + QStringLiteral("-wal")));
    }

    void TearDown() override
    {
        ::chmod(QFile::encodeName(m_dir).constData(), 0755);
        ::chmod(QFile::encodeName(m_db).constData(), 0600);
    }

    void setModes(mode_t folder, mode_t file)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(m_db).constData(), file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir).constData(), folder), 0);
    }

    // The reading commands read, the writing ones refuse, nothing is made
    // beside the file and its bytes stay as they were.
    void readsButNeverWrites()
    {
        const QByteArray before = fileBytes(m_db);
        const UserRun count = runAsUser(m_dir, m_cli, {QStringLiteral("sql"), QStringLiteral("select count(*) from kqk")});
        ASSERT_EQ(count.status, 0) << count.err.toStdString();
        EXPECT_EQ(count.out, QStringLiteral("count(*)\n2\n"));
        const UserRun sheet = runAsUser(m_dir, m_cli, {QStringLiteral("sheet"), QStringLiteral("2010-11")});
        EXPECT_EQ(sheet.status, 0) << sheet.err.toStdString();
        EXPECT_TRUE(sheet.out.contains(QStringLiteral("测试丁")));
        const UserRun write = runAsUser(m_dir, m_cli, {QStringLiteral("calendar"), QStringLiteral("2010-11-01"), QStringLiteral("rest")});
        EXPECT_EQ(write.status, 1);
        EXPECT_TRUE(write.err.contains(QStringLiteral("是只读的"))) << write.err.toStdString();
        EXPECT_TRUE(write.err.contains(QStringLiteral("kq.mdb"))) << write.err.toStdString();
        EXPECT_EQ(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kq.mdb")});
        EXPECT_EQ(fileBytes(m_db), before);
    }

    QTemporaryDir m_tmp;
    QString m_dir, m_cli, m_db;
};

TEST_F(ReadOnlyUser, AFileInAFolderTheUserMayNotWrite)
{
    // Root's 0644 file in root's 0755 folder, seen by nobody; when not root,
    // the user's own file and folder without write bits.
    if (getuid() == 0) setModes(0755, 0644);
    else setModes(0555, 0444);
    readsButNeverWrites();
    // Writable again, the file opens and takes a write as before.
    setModes(0755, 0600);
    auto db = Database::open(m_db);
    EXPECT_FALSE(db->isReadOnly());
    db->exec(QStringLiteral("DELETE FROM kqk WHERE dksj > '2010-11-01 12:00:00'"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM kqk")).toInt(), 1);
}

TEST_F(ReadOnlyUser, AFileTheUserMayNotWriteInAFolderTheyMay)
{
    if (getuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
    setModes(0777, 0644);
    readsButNeverWrites();
}

// A -wal holding commits not yet in the file (its writer was killed): read
// as unchanging, the file would show the records without them. It is read
// through the engine's locks instead, and where this user cannot do that the
// message says what helps; nothing is made or changed beside it.
TEST_F(ReadOnlyUser, ALogWithCommitsNotInTheFileIsNeverSkipped)
{
    if (getuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
    const pid_t writer = fork();
    if (writer == 0) {
        auto db = Database::open(m_db);
        db->exec(QStringLiteral("INSERT INTO kqk (bm, xm, ygbh, dksj, nyr) VALUES ('办公室', '测试戊', '5', '2010-11-02 08:00:00', '2010-11-02')"));
        _exit(0); // killed, as it were: the log is not folded in
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_GT(QFileInfo(m_db + QStringLiteral("-wal")).size(), 0);
    for (const char* suffix : {"", "-wal", "-shm"})
        ASSERT_EQ(::chmod(QFile::encodeName(m_db + QLatin1String(suffix)).constData(), 0644), 0);
    const QByteArray wal = fileBytes(m_db + QStringLiteral("-wal"));
    const UserRun r = runAsUser(m_dir, m_cli, {QStringLiteral("sql"), QStringLiteral("select count(*) from kqk")});
    if (r.status == 0) EXPECT_EQ(r.out, QStringLiteral("count(*)\n3\n")); // with the logged record
    else EXPECT_TRUE(r.err.contains(QStringLiteral("请让能写入它的用户打开一次"))) << r.err.toStdString();
    EXPECT_EQ(fileBytes(m_db + QStringLiteral("-wal")), wal);
    // Its owner then opens it whole.
    auto db = Database::open(m_db);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM kqk")).toInt(), 3);
}

TEST_F(ReadOnlyUser, AFileTheUserMayNotReadIsNamedWithTheReason)
{
    if (getuid() != 0) GTEST_SKIP() << "a file is always readable to its owner here";
    setModes(0755, 0600);
    const UserRun r = runAsUser(m_dir, m_cli, {QStringLiteral("sql"), QStringLiteral("select 1")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("没有读取“kq.mdb”的权限"))) << r.err.toStdString();
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kq.mdb")});
}

} // namespace
