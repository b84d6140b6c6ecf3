#include "import/punchdating.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/value.h"
#include <QHash>
#include <cstring>
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

// nyr of a stored dksj. Texts in storage form ("yyyy-MM-dd HH:mm:ss") are
// keyed by their date as a number, so a month of punches costs some thirty
// conversions; the table's every unmarked row may ask.
class NyrCache {
public:
    bool nyrOf(const char* text, int size, QByteArray& out)
    {
        const int day = dayKey(text, size);
        if (day >= 0) {
            if (day == m_lastDay) {
                out = m_last;
                return true;
            }
            auto it = m_byDay.constFind(day);
            if (it != m_byDay.constEnd()) {
                m_lastDay = day;
                out = m_last = *it;
                return true;
            }
        }
        DateTime dt;
        try {
            dt = Value(QString::fromUtf8(text, size)).toDateTime();
        } catch (const ConversionError&) {
            return false;
        }
        out = DateTexts::formatDate(dt).toUtf8();
        if (day >= 0) m_byDay.insert(day, out);
        return true;
    }

private:
    // yyyyMMdd of a text in storage form, or -1.
    static int dayKey(const char* t, int size)
    {
        if (size != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ') return -1;
        int key = 0;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            if (t[i] < '0' || t[i] > '9') return -1;
            key = key * 10 + (t[i] - '0');
        }
        return key;
    }

    QHash<int, QByteArray> m_byDay;
    int m_lastDay = -1;
    QByteArray m_last;
};

// The nyr of a function's non-null dksj argument; false, with the error set
// on ctx, for a text that is no date-time.
bool nyrOfArgument(sqlite3_context* ctx, sqlite3_value* dksj, QByteArray& nyr)
{
    auto* cache = static_cast<NyrCache*>(sqlite3_user_data(ctx));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(dksj));
    const int size = sqlite3_value_bytes(dksj);
    if (cache->nyrOf(text, size, nyr)) return true;
    const QByteArray msg = QStringLiteral("打卡时间“%1”不是有效的日期时间").arg(QString::fromUtf8(text, size)).toUtf8();
    sqlite3_result_error(ctx, msg.constData(), msg.size());
    return false;
}

void nyrFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QByteArray nyr;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) sqlite3_result_null(ctx);
    else if (nyrOfArgument(ctx, argv[0], nyr)) sqlite3_result_text(ctx, nyr.constData(), nyr.size(), SQLITE_TRANSIENT);
}

// tv_dated(dksj, nyr): whether nyr is what dating dksj gives. Compared in
// place: the table's every unmarked row is asked, most of them dated already.
void datedFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QByteArray nyr;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
    } else if (nyrOfArgument(ctx, argv[0], nyr)) {
        const bool same = sqlite3_value_type(argv[1]) == SQLITE_TEXT && sqlite3_value_bytes(argv[1]) == nyr.size()
                          && std::memcmp(sqlite3_value_text(argv[1]), nyr.constData(), size_t(nyr.size())) == 0;
        sqlite3_result_int(ctx, same);
    }
}

// Registered for one statement, removed again whatever happens.
class ScopedFunction {
public:
    ScopedFunction(Database& db, NyrCache& cache) : m_db(db.handle())
    {
        if (sqlite3_create_function(m_db, "tv_nyr", 1, SQLITE_UTF8, &cache, nyrFunction, nullptr, nullptr) != SQLITE_OK
            || sqlite3_create_function(m_db, "tv_dated", 2, SQLITE_UTF8, &cache, datedFunction, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(db.lastError());
    }
    ~ScopedFunction()
    {
        sqlite3_create_function(m_db, "tv_nyr", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
        sqlite3_create_function(m_db, "tv_dated", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db;
};

} // namespace

void PunchDating::dateUnmarkedRows(Database& db)
{
    NyrCache cache;
    ScopedFunction fn(db, cache);
    // Reading the table costs less than an update that changes nothing:
    // after the first import most tables need none.
    const QString stale = QStringLiteral("((nyr IS NULL) OR (shi IS NULL)) AND dksj IS NOT NULL AND NOT tv_dated(dksj, nyr)");
    if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM kqk WHERE %1)").arg(stale)).toInt() == 0) return;
    db.exec(QStringLiteral("UPDATE kqk SET nyr = tv_nyr(dksj) WHERE %1").arg(stale));
}
