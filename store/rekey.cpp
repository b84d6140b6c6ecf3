/*
 * Changes a database's password by writing a copy under the new key beside it, checking that copy
 * and renaming it over the original. hold opens the file exclusively. rekey then removes scratch
 * copies left by killed runs, writes a backup, writes and verifies the rekeyed copy, syncs it,
 * sets the journal mode to DELETE, renames, syncs the folder and remembers the new password. Each
 * failure before the rename removes the copy and throws with the original left as it was.
 */
#include "store/rekey.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/databasekey.h"
#include "store/errors.h"
#include "store/passwords.h"
#include "store/scratchfiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace {

// Scratch names are the database path, this mark and the process id, and that is how abandoned
// copies are found.
const QString ScratchMark = QStringLiteral(".rekey-");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void refuse(const QString& path, const QString& why)
{
    throw DatabaseError(QStringLiteral("无法更改数据库“%1”的密码：%2。数据库未改变。").arg(native(path), why));
}

// Opens a fresh read-only descriptor and calls fsync on it, flushing the copy's data before the
// rename makes it the database.
bool syncFile(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Returns -1 when the statement does not prepare or yields no row, which differs from any real
// count.
qint64 count(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

// The copy opens with the new key, reads whole and holds what the file holds.
QString checkCopy(const QString& copy, const QByteArray& password, Database& held)
{
    sqlite3* db = nullptr;
    QString problem;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        DatabaseKey::apply(db, password) != SQLITE_OK) {
        problem = QStringLiteral("无法打开新文件");
    } else {
        // Page size and KDF iterations are set before the first read to the same constants the
        // Database class uses.
        const QByteArray settings = QStringLiteral("PRAGMA cipher_page_size = %1; PRAGMA kdf_iter = %2")
                                        .arg(Database::CipherPageSize)
                                        .arg(Database::KdfIterations)
                                        .toLatin1();
        sqlite3_stmt* st = nullptr;
        QString check;
        if (sqlite3_exec(db, settings.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            check = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        // quick_check reports "ok" for a sound file; an empty text means the settings or the check
        // itself did not run.
        if (check != QLatin1String("ok")) problem = QStringLiteral("新文件无法用新密码读取（%1）").arg(check);
        // Counts schema entries and the rows of kqk and kqkend both in the copy and through the
        // held connection; the first difference ends the loop.
        for (const char* sql : {"select count(*) from sqlite_master", "select count(*) from kqk", "select count(*) from kqkend"}) {
            if (!problem.isEmpty()) break;
            if (count(db, sql) != held.scalar(QString::fromLatin1(sql)).toInt())
                problem = QStringLiteral("新文件与原文件的记录数不同");
        }
    }
    sqlite3_close(db);
    return problem;
}

} // namespace

namespace Rekey {

std::unique_ptr<Database> hold(const QString& path)
{
    if (!QFileInfo::exists(path)) refuse(path, QStringLiteral("文件不存在"));
    try {
        return Database::open(path, Database::OpenMode::Exclusive);
    } catch (const KeyRefused&) {
        throw;
    } catch (const DatabaseError& e) {
        refuse(path, e.message() + QStringLiteral("。请先关闭使用它的程序"));
    }
}

QString rekey(std::unique_ptr<Database> held, const QByteArray& newPassword)
{
    const QString path = held->path();
    held->requireWritable();
    // Copies left by a process killed while it rekeyed; never one being
    // written, since that process holds the file.
    const QFileInfo info(path);
    ScratchFiles::removeAbandoned(info.absoluteDir(), info.fileName() + ScratchMark + u'*', ScratchMark);
    const QString kept = Backup::writeToFolder(*held, Backup::Through::SameConnection);
    const QString scratch = path + ScratchMark + QString::number(QCoreApplication::applicationPid());
    Backup::writeRekeyed(*held, scratch, newPassword);
    const QString problem = checkCopy(scratch, newPassword, *held);
    // A copy that checks out but fails to sync is still refused, with a generic write message.
    if (!problem.isEmpty() || !syncFile(scratch)) {
        ScratchFiles::remove(scratch);
        refuse(path, problem.isEmpty() ? QStringLiteral("无法写入新文件") : problem);
    }
    // The log folded in and gone, so that no -wal of the old key is left
    // beside the new file; the file stays held until it is replaced.
    held->scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
    // On one filesystem, rename replaces the file in a single step, so the path names either the
    // old or the new database.
    if (::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        ScratchFiles::remove(scratch);
        refuse(path, why);
    }
    // Syncs the folder so that the rename itself is made durable.
    ScratchFiles::syncFolder(QFileInfo(path).absolutePath());
    // The exclusive connection is released only after the new file is in place.
    held.reset();
    Passwords::remember(path, newPassword);
    return kept;
}

} // namespace Rekey
