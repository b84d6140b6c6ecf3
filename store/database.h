#pragma once
#include "store/statement.h"
#include "store/transaction.h"
#include "store/value.h"
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

// The one connection of a process to the keyed attendance database.
class Database {
public:
    // Pinned, so files stay readable whatever the library's defaults.
    static constexpr int CipherPageSize = 4096;
    static constexpr int KdfIterations = 64000;

    // Inspect: an existing file as it is, without finishing an empty schema
    // or changing its journal mode.
    // Exclusive: an existing file locked against every other connection, at
    // once or not at all (refused as busy while anyone else has it open).
    enum class OpenMode { OpenOrCreate, OpenExisting, CreateNew, Inspect, Exclusive };

    // Throws DatabaseError with "无法打开数据库" and the engine's message.
    static std::unique_ptr<Database> open(const QString& path, OpenMode mode = OpenMode::OpenOrCreate);
    ~Database();

    void exec(const QString& sql, const Params& params = {});
    // Runs sql, in which tv_row(column) stands for 1 and counts the rows it
    // is asked for: every `every` of them, tick(rows) is asked whether to go
    // on (it must not throw). false ends the statement, and the call with
    // WorkStopped(stopped); the transaction around it undoes what it did.
    void execCounting(const QString& sql, qint64 every, const std::function<bool(qint64 rows)>& tick,
                      const QString& stopped);
    QueryResult query(const QString& sql, const Params& params = {});
    Value scalar(const QString& sql, const Params& params = {});
    int changes() const;
    qint64 lastInsertRowId() const;
    QString path() const { return m_path; }
    // The password it was opened with; empty for the built-in key.
    QByteArray password() const { return m_password; }
    sqlite3* handle() const { return m_db; }
    QString lastError() const;
    // The last failure as the user should read it: read-only file, busy,
    // full disk and damaged file said plainly, the engine's words appended.
    QString failureMessage() const;
    [[noreturn]] void fail(const QString& context = QString()) const;
    // Opened without write access: the file is marked read-only, or this
    // user may not write it or its folder.
    bool isReadOnly() const { return m_readOnly; }
    // Throws DatabaseError saying the file is read-only, before a command
    // that writes has done anything (a backup included).
    void requireWritable() const;
    // The file-name form of the read-only message.
    static QString readOnlyMessage(const QString& path);
    // A prepared statement kept for reuse, reset and unbound; for hot loops.
    Statement& cached(const QString& sql);
    // Whether the file has a table of that name: the tables made on first use
    // (leave, day shifts, the calendar, remembered columns) ask per run.
    bool hasTable(const QString& name);

    // Savepoint-based, nestable; the outermost takes the write lock at once.
    void beginTransaction();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

private:
    Database() = default;
    static std::unique_ptr<Database> connect(const QString& path, bool readOnly, bool create,
                                             OpenMode mode = OpenMode::OpenExisting, bool immutable = false);
    // The same, asking for the file's password while its key is refused.
    static std::unique_ptr<Database> connectAsking(const QString& path, bool readOnly, OpenMode mode, bool immutable = false);
    static void createWhole(const QString& path);
    void runCached(const QString& sql);
    sqlite3* m_db = nullptr;
    QString m_path;
    QByteArray m_password;
    int m_depth = 0;
    int m_busyTimeoutMs = 0;
    bool m_readOnly = false;
    std::map<QString, std::unique_ptr<Statement>> m_cache;
};
