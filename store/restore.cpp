#include "store/restore.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/filecheck.h"
#include "store/passwords.h"
#include "store/privatefile.h"
#include "store/schema.h"
#include "store/scratchfiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void refuse(const QString& why)
{
    throw DatabaseError(QStringLiteral("无法恢复：%1。数据库未改变。").arg(why));
}

// The backup as it must be to take kq.mdb's place: keyed, with every table
// and punch column the program reads, and whole.
void checkBackup(const QString& backupFile, const QString& scratch)
{
    std::unique_ptr<Database> db;
    // A backup of a file with a password of its own is keyed with it: asked
    // for under the backup's name.
    Passwords::showAs(scratch, backupFile);
    try {
        db = Database::open(scratch, Database::OpenMode::Inspect);
    } catch (const KeyRefused&) {
        throw;
    } catch (const DatabaseError& e) {
        refuse(QStringLiteral("“%1”不是用考勤数据库的密钥加密的文件（%2）").arg(native(backupFile), e.message()));
    }
    const QString punchColumns = QString::fromLatin1(Schema::PunchColumns);
    for (const char* table : {"kqk", "kqkday", "kqkend", "dksjszk", "bcmsz", "qtszk"}) {
        const QueryResult r = db->query(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
        QStringList columns;
        for (const auto& row : r.rows) columns << row[1].toText().toLower();
        const bool punchTable = QByteArray(table).startsWith("kqk");
        const QStringList wanted = punchTable ? punchColumns.split(u',') : QStringList();
        bool whole = !columns.isEmpty();
        for (const QString& c : wanted) whole = whole && columns.contains(c);
        if (!whole)
            refuse(QStringLiteral("“%1”不是考勤数据库：缺少表 %2 或它的字段").arg(native(backupFile), QLatin1String(table)));
    }
    const QString check = db->scalar(QStringLiteral("PRAGMA quick_check")).toText();
    if (check != QLatin1String("ok")) refuse(QStringLiteral("“%1”已损坏（%2）").arg(native(backupFile), check));
    // A file of its own, with no write-ahead log beside it, before it moves.
    db->scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

// The copy is made private before a byte of the backup is in it.
QString copyPrivately(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return in.errorString();
    const QString error = PrivateFile::create(to);
    if (!error.isEmpty()) return error;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return out.errorString();
    char buf[1 << 16];
    for (;;) {
        const qint64 got = in.read(buf, sizeof buf);
        if (got < 0) return in.errorString();
        if (got == 0) break;
        if (out.write(buf, got) != got) return out.errorString();
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) return out.errorString();
    return QString();
}

// The current file, held so that no other connection can open it while it
// is copied and replaced; its log is folded in and removed, so no -wal of the
// old file is left beside the new one.
QString replaceHeld(const QString& databasePath, const QString& scratch)
{
    std::unique_ptr<Database> held;
    try {
        held = Database::open(databasePath, Database::OpenMode::Exclusive);
    } catch (const DatabaseError& e) {
        // Busy: another process has it open. Not ours or damaged: the user
        // may move it away and restore into the empty place.
        refuse(QStringLiteral("%1。请先关闭使用它的程序；无法打开的文件可先移走，再恢复").arg(e.message()));
    }
    const QString kept = Backup::writeToFolder(*held, Backup::Through::SameConnection);
    held->scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
    if (::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(databasePath).constData()) != 0)
        refuse(QString::fromLocal8Bit(strerror(errno)));
    ScratchFiles::syncFolder(QFileInfo(databasePath).absolutePath());
    return kept;
}

} // namespace

namespace Restore {

QString replaceWith(const QString& linkOrFile, const QString& backupFile)
{
    // A kq.mdb that is a link stays one: its target is what gets restored.
    const QString blocked = FileCheck::problem(linkOrFile);
    if (!blocked.isEmpty()) refuse(blocked);
    const QFileInfo given(linkOrFile);
    const QString databasePath = given.isSymLink() ? given.canonicalFilePath() : linkOrFile;
    const QFileInfo source(backupFile);
    if (!source.isFile()) refuse(QStringLiteral("文件“%1”不存在").arg(native(backupFile)));
    if (source.canonicalFilePath() == QFileInfo(databasePath).canonicalFilePath())
        refuse(QStringLiteral("“%1”就是当前的数据库").arg(native(backupFile)));
    const QString scratch = databasePath + QStringLiteral(".restore-%1").arg(QCoreApplication::applicationPid());
    ScratchFiles::remove(scratch);
    // The backup is not the database: copying it is safe, and the checks
    // then never write to the user's file.
    const QString copyError = copyPrivately(backupFile, scratch);
    if (!copyError.isEmpty()) {
        ScratchFiles::remove(scratch);
        refuse(QStringLiteral("无法复制“%1”（%2）").arg(native(backupFile), copyError));
    }
    try {
        checkBackup(backupFile, scratch);
        const QByteArray password = Passwords::of(scratch);
        QFile::remove(scratch + QStringLiteral("-shm"));
        QString kept;
        if (QFileInfo::exists(databasePath)) {
            kept = replaceHeld(databasePath, scratch);
        } else if (::link(QFile::encodeName(scratch).constData(), QFile::encodeName(databasePath).constData()) != 0) {
            refuse(QString::fromLocal8Bit(strerror(errno)));
        }
        ScratchFiles::remove(scratch);
        Passwords::remember(scratch, {});
        // The file is now keyed as the backup was.
        Passwords::remember(databasePath, password);
        return kept;
    } catch (...) {
        Passwords::remember(scratch, {});
        ScratchFiles::remove(scratch);
        throw;
    }
}

} // namespace Restore
