#include "store/database.h"
#include "store/databasekey.h"
#include "store/errors.h"
#include "store/filecheck.h"
#include "store/passwords.h"
#include "store/privatefile.h"
#include "store/processlocks.h"
#include "store/schema.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString engineMessage(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

int busyTimeoutMs()
{
    // Tests shorten the wait; nothing else should need to.
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TALLYVANE_BUSY_TIMEOUT_MS", &ok);
    return ok && ms >= 0 ? ms : 30000;
}

bool markedReadOnly(const QFileInfo& file)
{
    // The write bits, not access(): a file marked read-only stays so even for root.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !(file.permissions() & anyWrite);
}

bool mayWrite(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// An engine file without any key: never one of ours, whatever password is tried.
bool plainDatabase(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

QString Database::failureMessage() const
{
    const QString engine = engineMessage(m_db);
    const QString file = QDir::toNativeSeparators(m_path);
    switch (sqlite3_extended_errcode(m_db) & 0xff) {
    case SQLITE_READONLY:
        return readOnlyMessage(m_path) + QStringLiteral("（%1）").arg(engine);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库“%1”正被另一个程序使用，等待 %2 秒后仍未释放，操作未执行（%3）")
            .arg(file).arg(m_busyTimeoutMs / 1000.0).arg(engine);
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，无法写入数据库“%1”，操作未完成，数据未改变（%2）").arg(file, engine);
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库“%1”时出错（磁盘已满、文件超出大小限制或设备故障），操作未完成，数据未改变（%2）")
            .arg(file, engine);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库“%1”已损坏或不是考勤数据库（%2）").arg(file, engine);
    default:
        return engine;
    }
}

QString Database::readOnlyMessage(const QString& path)
{
    return QStringLiteral("数据库“%1”是只读的，无法写入，数据未改变").arg(QDir::toNativeSeparators(path));
}

void Database::requireWritable() const
{
    if (m_readOnly) throw DatabaseError(readOnlyMessage(m_path));
}

void Database::fail(const QString& context) const
{
    QString msg = failureMessage();
    if (!context.isEmpty()) msg += QStringLiteral(" (") + context + u')';
    throw DatabaseError(msg);
}

std::unique_ptr<Database> Database::connect(const QString& path, bool readOnly, bool create, OpenMode mode, bool immutable)
{
    ProcessLocks::install();
    const bool exclusive = mode == OpenMode::Exclusive;
    std::unique_ptr<Database> db(new Database);
    db->m_path = path;
    db->m_readOnly = readOnly;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    QByteArray p = path.toUtf8();
    if (immutable) {
        // Read as a file nobody changes: no locks, nothing made beside it.
        p = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    if (sqlite3_open_v2(p.constData(), &db->m_db, flags, nullptr) != SQLITE_OK) {
        const QString msg = db->m_db ? engineMessage(db->m_db) : QStringLiteral("out of memory");
        throw DatabaseError(QStringLiteral("无法打开数据库“%1”: %2").arg(native(path), msg));
    }
    db->m_busyTimeoutMs = exclusive ? 0 : busyTimeoutMs();
    sqlite3_busy_timeout(db->m_db, db->m_busyTimeoutMs);
    db->m_password = create ? QByteArray() : Passwords::of(path);
    if (DatabaseKey::apply(db->m_db, db->m_password) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("无法打开数据库“%1”: %2").arg(native(path), engineMessage(db->m_db)));
    try {
        // Cipher settings pinned, so files stay readable whatever the library's defaults.
        db->exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(CipherPageSize));
        db->exec(QStringLiteral("PRAGMA kdf_iter = %1").arg(KdfIterations));
        // Before the first read: in WAL mode the lock is then taken on the
        // file itself, which every other connection holds shared while open.
        if (exclusive) db->scalar(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DatabaseError& e) {
        if ((sqlite3_extended_errcode(db->m_db) & 0xff) == SQLITE_NOTADB && !plainDatabase(path))
            throw KeyRefused(e.message(), !db->m_password.isEmpty());
        throw DatabaseError(QStringLiteral("无法打开数据库“%1”: %2").arg(native(path), e.message()));
    }
    db->exec(QStringLiteral("PRAGMA cache_size = -65536"));
    if (exclusive) {
        // A file in rollback mode is locked only by a write lock, held from here on.
        if (sqlite3_exec(db->m_db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            db->fail();
    } else if (!readOnly && mode != OpenMode::Inspect) {
        // WAL: readers in another process never block, and a commit costs no sync,
        // so per-day transactions of the analysis stay cheap.
        db->scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        db->exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    db->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    return db;
}

std::unique_ptr<Database> Database::connectAsking(const QString& path, bool readOnly, OpenMode mode, bool immutable)
{
    bool wrong = false;
    for (int attempt = 1;; ++attempt) {
        try {
            return connect(path, readOnly, false, mode, immutable);
        } catch (const KeyRefused& e) {
            wrong = wrong || e.wrongPassword();
        }
        Passwords::remember(path, {});
        const std::optional<QByteArray> given =
            attempt <= Passwords::Attempts ? Passwords::ask(path, attempt, wrong) : std::nullopt;
        if (!given || given->isEmpty()) {
            const QString shown = native(Passwords::shownPath(path));
            if (wrong) throw KeyRefused(QStringLiteral("无法打开数据库“%1”：密码错误（wrong password）").arg(shown), true);
            throw KeyRefused(QStringLiteral("无法打开数据库“%1”：它不是用程序内置的密钥加密的。它设置了自己的密码，"
                                            "需要密码才能打开（the file needs a password）；或者它已损坏，或不是考勤数据库")
                                 .arg(shown),
                             false);
        }
        Passwords::remember(path, *given);
    }
}

// A new database is made whole under another name and then linked into
// place, so a process killed while making it never leaves a half-made kq.mdb.
void Database::createWhole(const QString& path)
{
    const QString scratch = path + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(scratch + QLatin1String(suffix));
    // Made private before the engine opens it; its -wal and -shm take its mode.
    const QString createError = PrivateFile::create(scratch);
    if (!createError.isEmpty())
        throw DatabaseError(QStringLiteral("无法创建数据库“%1”: %2").arg(QDir::toNativeSeparators(path), createError));
    {
        auto db = connect(scratch, false, true);
        Schema::create(*db);
        db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile::remove(scratch + QStringLiteral("-wal"));
    QFile::remove(scratch + QStringLiteral("-shm"));
    // link() refuses to replace: another process that made it first wins.
    const int rc = ::link(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData());
    const int error = errno;
    QFile::remove(scratch);
    if (rc != 0 && error != EEXIST)
        throw DatabaseError(QStringLiteral("无法创建数据库“%1”: %2").arg(QDir::toNativeSeparators(path),
                                                                   QString::fromLocal8Bit(strerror(error))));
}

std::unique_ptr<Database> Database::open(const QString& path, OpenMode mode)
{
    const QString blocked = FileCheck::problem(path);
    if (!blocked.isEmpty()) throw DatabaseError(QStringLiteral("无法打开数据库：") + blocked);
    const bool exists = QFileInfo::exists(path);
    if (mode == OpenMode::CreateNew && exists)
        throw DatabaseError(QStringLiteral("数据库文件已存在: %1").arg(path));
    if (mode != OpenMode::OpenOrCreate && mode != OpenMode::CreateNew && !exists)
        throw DatabaseError(QStringLiteral("无法打开数据库: 文件不存在 %1").arg(path));
    if (!exists) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo(folder).isDir())
            throw DatabaseError(QStringLiteral("无法打开数据库“%1”：文件不存在，它所在的文件夹“%2”也不存在").arg(native(path), native(folder)));
        if (!mayWrite(folder))
            throw DatabaseError(QStringLiteral("无法打开数据库“%1”：文件不存在，也没有在文件夹“%2”中创建它的权限").arg(native(path), native(folder)));
        createWhole(path);
    }
    const QFileInfo file(path);
    // An empty file is a failed copy or a wrong file, not a new database:
    // filling it would hide the loss.
    if (file.isFile() && file.size() == 0)
        throw DatabaseError(QStringLiteral("无法打开数据库: 文件“%1”是空的（0 字节），不是考勤数据库")
                                .arg(QDir::toNativeSeparators(path)));
    if (mode == OpenMode::Exclusive) return connectAsking(path, false, mode);
    // Read-only: marked so, or this user may not write it or make its -wal
    // and -shm beside it. Such a file is read as immutable, so that nothing
    // is made beside it (an empty -wal or -shm left by the attempt would keep
    // the file from opening once it is writable again). Not when a -wal
    // holds commits not yet in the file: those would be missed, so it is
    // read through the engine's locks and its -shm, as far as they allow.
    const bool readOnly = markedReadOnly(file) || !mayWrite(path) || !mayWrite(file.absolutePath());
    const QFileInfo wal(path + QStringLiteral("-wal"));
    const bool immutable = readOnly && !(wal.exists() && wal.size() > 0);
    std::unique_ptr<Database> db;
    try {
        db = connectAsking(path, readOnly, mode, immutable);
    } catch (const KeyRefused&) {
        throw;
    } catch (const DatabaseError& e) {
        if (!readOnly || immutable) throw;
        throw DatabaseError(QStringLiteral("%1（“%2”是只读的，而它的日志“%3”还有没有写入的记录：请让能写入它的用户打开一次，再来读取）")
                                .arg(e.message(), native(path), native(wal.filePath())));
    }
    if (mode == OpenMode::Inspect) return db;
    // A keyed file without a single table (made by hand, or by an older
    // version killed before its schema's commit) is finished here, checked
    // again under the write lock so that two processes make one schema.
    if (!db->m_readOnly && db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() == 0) {
        Transaction tx(*db);
        if (db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() == 0) Schema::create(*db);
        tx.commit();
    }
    return db;
}

Database::~Database()
{
    m_cache.clear();
    if (m_db) sqlite3_close_v2(m_db);
}

Statement& Database::cached(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) it = m_cache.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    it->second->reset();
    return *it->second;
}

QString Database::lastError() const { return engineMessage(m_db); }

void Database::exec(const QString& sql, const Params& params)
{
    Statement st(*this, sql);
    st.bind(params);
    while (st.step()) {
    }
}

namespace {

struct RowCounter {
    qint64 every;
    const std::function<bool(qint64)>& tick;
    qint64 rows = 0;
    bool stopped = false;
};

void countRow(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* c = static_cast<RowCounter*>(sqlite3_user_data(ctx));
    if (++c->rows % c->every == 0 && !c->tick(c->rows)) {
        c->stopped = true;
        sqlite3_result_error(ctx, "stopped", -1);
        return;
    }
    sqlite3_result_int(ctx, 1);
}

} // namespace

void Database::execCounting(const QString& sql, qint64 every, const std::function<bool(qint64 rows)>& tick,
                            const QString& stopped)
{
    RowCounter counter{std::max<qint64>(every, 1), tick};
    if (sqlite3_create_function_v2(m_db, "tv_row", 1, SQLITE_UTF8, &counter, countRow, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        fail(QStringLiteral("tv_row"));
    struct Unregister {
        sqlite3* db;
        ~Unregister() { sqlite3_create_function_v2(db, "tv_row", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } unregister{m_db};
    try {
        exec(sql);
    } catch (const DatabaseError&) {
        if (counter.stopped) throw WorkStopped(stopped);
        throw;
    }
}

QueryResult Database::query(const QString& sql, const Params& params)
{
    Statement st(*this, sql);
    st.bind(params);
    QueryResult r;
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i) r.columns.push_back(st.column(i));
    while (st.step()) {
        std::vector<Value> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.push_back(st.value(i));
        r.rows.push_back(std::move(row));
    }
    return r;
}

Value Database::scalar(const QString& sql, const Params& params)
{
    Statement st(*this, sql);
    st.bind(params);
    return st.step() && st.columnCount() > 0 ? st.value(0) : Value();
}

int Database::changes() const { return sqlite3_changes(m_db); }
qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

void Database::runCached(const QString& sql)
{
    Statement& st = cached(sql);
    while (st.step()) {
    }
    st.reset();
}

void Database::beginTransaction()
{
    runCached(m_depth == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT tv_%1").arg(m_depth));
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0) return;
    --m_depth;
    runCached(m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE tv_%1").arg(m_depth));
}

void Database::rollback()
{
    if (m_depth == 0) return;
    --m_depth;
    if (m_depth == 0) {
        if (!sqlite3_get_autocommit(m_db)) runCached(QStringLiteral("ROLLBACK"));
    } else {
        runCached(QStringLiteral("ROLLBACK TO tv_%1").arg(m_depth));
        runCached(QStringLiteral("RELEASE tv_%1").arg(m_depth));
    }
}

bool Database::hasTable(const QString& name)
{
    Statement& st = cached(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"));
    st.restart();
    st.bind(1, Value(name));
    const bool there = st.step();
    st.restart(); // no reader left open on the schema
    return there;
}
