/*
 * Helpers shared by the tests: a scratch database opened on first use, file readers, a run of the
 * command-line program with no terminal, a listing of written backups, and a guard that strips the
 * write bits from the backup folder.
 */
#include "testsupport.h"
#include "screenshots.h"
#include "store/backup.h"
#include "store/database.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <unistd.h>

// Defined here, where Database is complete, because the header only declares it and the unique_ptr
// must delete one.
TempDb::TempDb() = default;
TempDb::~TempDb() = default;

QString TempDb::path() const { return tmp.filePath(QStringLiteral("kq.mdb")); }

Database& TempDb::db()
{
    // Opened on first use and reused afterwards; a test can reset database to close the file.
    if (!database) database = Database::open(path());
    return *database;
}

QString fixturePath(const QString& name) { return QStringLiteral(TV_SOURCE_DIR "/tests/data/") + name; }
QString screenshotPath(const QString& name) { return screenshotDir() + u'/' + name; }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

CliResult runCli(const QString& dir, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    // No terminal: a file that wants a password is refused, never asked for
    // one on the terminal the tests run in.
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(QStringLiteral(TV_CLI), args);
    // Waits at most two minutes, and the output is read only after the wait.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QStringList backupFiles(const QString& databasePath)
{
    const QDir folder(Backup::folderFor(databasePath));
    QStringList out;
    // The kq-*.mdb pattern skips hidden partial copies, whose names begin with a dot.
    for (const QString& name : folder.entryList({QStringLiteral("kq-*.mdb")}, QDir::Files, QDir::Name))
        out << folder.filePath(name);
    return out;
}

qint64 rowsIn(const QString& file, const QString& table)
{
    auto db = Database::open(file, Database::OpenMode::Inspect);
    return db->scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

ReadOnlyBackupFolder::ReadOnlyBackupFolder(const QString& databasePath) : m_folder(Backup::folderFor(databasePath))
{
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
}

ReadOnlyBackupFolder::~ReadOnlyBackupFolder()
{
    // Gives the owner write access back so the temporary directory can be removed.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
