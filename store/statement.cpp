/*
 * Wraps one SQLCipher prepared statement: the constructor prepares the SQL on the Database's
 * handle, bind fills parameters, step walks the rows, and value reads columns of the current row
 * into Value. Failures go through the owning Database, which supplies the error text.
 */
#include "store/statement.h"
#include "store/database.h"
#include "store/errors.h"
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

Statement::Statement(Database& db, const QString& sql) : m_db(db), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), utf8.size(), &m_stmt, nullptr) != SQLITE_OK)
        db.fail(sql);
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::bind(int index, const Value& v)
{
    int rc = SQLITE_OK;
    switch (v.type()) {
    case Value::Type::Null: rc = sqlite3_bind_null(m_stmt, index); break;
    case Value::Type::Integer: rc = sqlite3_bind_int64(m_stmt, index, v.toInt()); break;
    case Value::Type::Real: rc = sqlite3_bind_double(m_stmt, index, v.toReal()); break;
    case Value::Type::Text:
    case Value::Type::DateTime: {
        const QByteArray t = v.toStorageText().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because t is destroyed at
        // the end of this block.
        rc = sqlite3_bind_text(m_stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) m_db.fail(m_sql);
}

void Statement::bind(const Params& params)
{
    for (const auto& [name, value] : params) {
        // Hot loops bind the same names again and again; look each up once.
        auto it = m_indexes.constFind(name);
        if (it == m_indexes.constEnd()) {
            const QByteArray n = name.toUtf8();
            // A name the statement lacks gets index 0, and that 0 is cached too, so every later
            // bind with that name throws without looking it up again.
            it = m_indexes.insert(name, sqlite3_bind_parameter_index(m_stmt, n.constData()));
        }
        if (*it == 0) throw DatabaseError(QStringLiteral("参数 %1 不存在: %2").arg(name, m_sql));
        bind(*it, value);
    }
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is read before sqlite3_reset, which can replace the connection's error.
    const QString msg = m_db.failureMessage();
    sqlite3_reset(m_stmt);
    throw DatabaseError(msg);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // Unlike restart, this also clears the bindings, so every parameter reads null until it is
    // bound again.
    sqlite3_clear_bindings(m_stmt);
}

void Statement::restart() { sqlite3_reset(m_stmt); }

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

ResultColumn Statement::column(int i) const
{
    const char* decl = sqlite3_column_decltype(m_stmt, i);
    return {QString::fromUtf8(sqlite3_column_name(m_stmt, i)), decl ? QString::fromUtf8(decl).toUpper() : QString()};
}

Value Statement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER: return Value(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(m_stmt, i));
    default: {
        // Text and blob columns both land here; a blob is decoded as UTF-8 using its byte length.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return Value(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)));
    }
    }
}

Value Statement::value(int i, TextMemo& memo) const
{
    if (sqlite3_column_type(m_stmt, i) != SQLITE_TEXT) return value(i);
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    const int n = sqlite3_column_bytes(m_stmt, i);
    // The first call always decodes, because an empty memo holds null; after that, bytes equal to
    // the last ones return the memo's Value, sharing its string.
    if (memo.value.type() != Value::Type::Text || memo.bytes.size() != n || std::memcmp(memo.bytes.constData(), p, n) != 0) {
        memo.bytes = QByteArray(p, n);
        memo.value = Value(QString::fromUtf8(p, n));
    }
    return memo.value;
}
