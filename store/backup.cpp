#include "store/backup.h"
#include "store/database.h"
#include "store/privatefile.h"
#include "store/scratchfiles.h"
#include "store/databasekey.h"
#include "store/errors.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace {

const QRegularExpression BackupName(QStringLiteral("^kq-(\\d{8}-\\d{6})(?:-(\\d+))?\\.mdb$"));
const QString ScratchMark = QStringLiteral(".tmp-");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void refuse(const QString& target, const QString& why)
{
    throw DatabaseError(QStringLiteral("无法写入备份“%1”：%2。操作未执行，数据未改变。").arg(native(target), why));
}

constexpr int PagesPerStep = 1024;

// The engine's online backup: every page, decrypted from the source and
// encrypted again under the same key, in one read transaction of the source,
// so the copy is one moment of the file even while other processes write.
void exportThrough(Database* source, const QString& scratch, const WorkCheck& check, const QByteArray& password)
{
    sqlite3* dest = nullptr;
    const auto fail = [&](const char* what) {
        const QString msg = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(dest)));
        sqlite3_close(dest);
        throw DatabaseError(msg);
    };
    const QString error = PrivateFile::create(scratch);
    if (!error.isEmpty()) throw DatabaseError(error);
    if (sqlite3_open_v2(QFile::encodeName(scratch).constData(), &dest,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail("open");
    const QByteArray settings = QStringLiteral("PRAGMA cipher_page_size = %1; PRAGMA kdf_iter = %2")
                                    .arg(Database::CipherPageSize)
                                    .arg(Database::KdfIterations)
                                    .toLatin1();
    if (DatabaseKey::apply(dest, password) != SQLITE_OK ||
        sqlite3_exec(dest, settings.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("key");
    sqlite3_backup* copy = sqlite3_backup_init(dest, "main", source->handle(), "main");
    if (!copy) fail("backup");
    // Copied a step at a time, so that the count moves and a stop is heard.
    int rc = SQLITE_OK;
    while ((rc = sqlite3_backup_step(copy, PagesPerStep)) == SQLITE_OK) {
        const int pages = sqlite3_backup_pagecount(copy);
        check.steps(pages - sqlite3_backup_remaining(copy), pages);
        if (check.stopRequested()) {
            sqlite3_backup_finish(copy);
            sqlite3_close(dest);
            throw WorkStopped(QStringLiteral("已停止备份。"));
        }
    }
    if (sqlite3_backup_finish(copy) != SQLITE_OK || rc != SQLITE_DONE) fail("backup");
    // The copied header says WAL, as the source's does; the backup stands
    // alone, with no log beside it.
    if (sqlite3_exec(dest, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) fail("journal");
    if (sqlite3_close(dest) != SQLITE_OK) throw DatabaseError(QStringLiteral("close"));
}

void exportInto(Database& db, Backup::Through through, const QString& scratch, const WorkCheck& check)
{
    // Keyed as the file is: a password of its own protects its backups too.
    if (through == Backup::Through::SameConnection) return exportThrough(&db, scratch, check, db.password());
    auto own = Database::open(db.path(), Database::OpenMode::Inspect);
    // One read transaction over all the steps: a write by another process
    // between two steps would otherwise start the copy over.
    own->exec(QStringLiteral("BEGIN"));
    own->scalar(QStringLiteral("select count(*) from sqlite_master"));
    exportThrough(own.get(), scratch, check, own->password());
    own->exec(QStringLiteral("COMMIT"));
}

// Writes the copy under scratch, then links it to the first free name that
// nameFor gives (0, 1, 2, ...); returns the name used.
template <class NameFor>
QString writeAndLink(Database& db, Backup::Through through, const QString& folder, const QString& scratch, NameFor nameFor,
                     int attempts, const WorkCheck& check = {})
{
    ScratchFiles::remove(scratch);
    try {
        exportInto(db, through, scratch, check);
    } catch (const WorkStopped&) {
        ScratchFiles::remove(scratch);
        throw;
    } catch (const TvError& e) {
        ScratchFiles::remove(scratch);
        refuse(nameFor(0), e.message());
    }
    const QByteArray from = QFile::encodeName(scratch);
    for (int i = 0; i < attempts; ++i) {
        const QString target = nameFor(i);
        // link() never replaces: a name taken meanwhile is passed over.
        if (::link(from.constData(), QFile::encodeName(target).constData()) == 0) {
            ScratchFiles::remove(scratch);
            ScratchFiles::syncFolder(folder);
            return target;
        }
        const int error = errno;
        if (error != EEXIST) {
            ScratchFiles::remove(scratch);
            refuse(target, QString::fromLocal8Bit(strerror(error)));
        }
    }
    ScratchFiles::remove(scratch);
    refuse(nameFor(0), QStringLiteral("文件已存在"));
}

void keepNewest(const QDir& folder)
{
    struct Entry {
        QString stamp;
        int suffix;
        QString name;
    };
    std::vector<Entry> entries;
    for (const QString& name : folder.entryList(QDir::Files)) {
        const auto m = BackupName.match(name);
        if (m.hasMatch()) entries.push_back({m.captured(1), m.captured(2).toInt(), name});
    }
    if (int(entries.size()) <= Backup::Kept) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.suffix > b.suffix;
    });
    for (size_t i = Backup::Kept; i < entries.size(); ++i) QFile::remove(folder.filePath(entries[i].name));
}

} // namespace

namespace Backup {

QString folderFor(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backup"));
}

void writeRekeyed(Database& held, const QString& file, const QByteArray& password)
{
    ScratchFiles::remove(file);
    try {
        exportThrough(&held, file, {}, password);
    } catch (...) {
        ScratchFiles::remove(file);
        throw;
    }
}

QString writeToFolder(Database& db, Through through, const WorkCheck& check)
{
    const QString folder = folderFor(db.path());
    if (!QDir().mkpath(folder)) refuse(folder, QStringLiteral("无法创建备份文件夹"));
    // A folder marked read-only stays so even for root, as kq.mdb does.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!(QFileInfo(folder).permissions() & anyWrite)) refuse(folder, QStringLiteral("备份文件夹是只读的"));
    const QDir dir(folder);
    // Left by a process killed while it wrote; never one being written, since
    // every backup into the folder is taken under the database's write lock or
    // by a living process.
    ScratchFiles::removeAbandoned(dir, QStringLiteral(".kq-*"), ScratchMark);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString scratch =
        dir.filePath(QStringLiteral(".kq-%1.mdb%2%3").arg(stamp, ScratchMark).arg(QCoreApplication::applicationPid()));
    const QString written = writeAndLink(
        db, through, folder, scratch,
        [&](int i) {
            return dir.filePath(i == 0 ? QStringLiteral("kq-%1.mdb").arg(stamp)
                                       : QStringLiteral("kq-%1-%2.mdb").arg(stamp).arg(i + 1));
        },
        1000, check);
    keepNewest(dir);
    return written;
}

void writeToFile(Database& db, const QString& file)
{
    const QFileInfo target(file);
    if (target.exists()) refuse(file, QStringLiteral("文件已存在"));
    const QString scratch =
        target.absoluteDir().filePath(QStringLiteral(".%1%2%3").arg(target.fileName(), ScratchMark)
                                          .arg(QCoreApplication::applicationPid()));
    writeAndLink(db, Through::OwnConnection, target.absolutePath(), scratch, [&](int) { return target.absoluteFilePath(); }, 1);
}

} // namespace Backup
