/*
 * Stores leave entries in their own table and maps leave types and halves between their stored
 * text and their in-memory values. Types are kept as their names and halves as the keys "all",
 * "am" and "pm". entryOf() turns rows selected in Columns order back into LeaveEntry values for
 * entries(), find() and halfDays(). latestNames() reads the punch tables rather than the leave
 * table.
 */
#include "session/leave.h"
#include "store/database.h"

namespace {

const char* const Table = "leaveentry";

struct TypeText {
    const char16_t* name;
    char16_t mark;
};
// The index into this table is the type number used in memory. countsAsWork() depends on 出差 and 外出
// staying at 7 and 8.
constexpr TypeText Types[LeaveTypes::Count] = {
    {u"事假", u'事'}, {u"病假", u'病'}, {u"年假", u'年'}, {u"调休", u'调'}, {u"婚假", u'婚'},
    {u"产假", u'产'}, {u"丧假", u'丧'}, {u"出差", u'差'}, {u"外出", u'外'},
};

// Expects the columns in the order given by Columns. An unknown type name becomes type 0, an
// unknown half becomes All, and unparseable dates become invalid QDates.
LeaveEntry entryOf(const std::vector<Value>& row)
{
    LeaveEntry e;
    e.id = row[0].toInt();
    e.ygbh = row[1].toText();
    e.type = LeaveTypes::fromName(row[2].toText()).value_or(0);
    e.from = QDate::fromString(row[3].toText(), Qt::ISODate);
    e.to = QDate::fromString(row[4].toText(), Qt::ISODate);
    e.half = LeaveBook::halfFromKey(row[5].toText()).value_or(LeaveHalf::All);
    e.note = row[6].toText();
    return e;
}

const QString Columns = QStringLiteral("id, ygbh, type, day_from, day_to, half, note");

} // namespace

// Indexes Types directly, so type must lie in 0..Count-1.
QString LeaveTypes::name(int type) { return QString::fromUtf16(Types[type].name); }

QString LeaveTypes::mark(int type) { return QString(QChar(Types[type].mark)); }

std::optional<int> LeaveTypes::fromName(const QString& name)
{
    // The name must match exactly. For example, "病假" gives 1, and any other text gives nullopt.
    for (int t = 0; t < Count; ++t)
        if (name == LeaveTypes::name(t)) return t;
    return std::nullopt;
}

QString LeaveTypes::namesText()
{
    QStringList names;
    for (int t = 0; t < Count; ++t) names << name(t);
    return names.join(u'、');
}

bool LeaveTypes::countsAsWork(int type) { return type == 7 || type == 8; }

QString LeaveBook::halfKey(LeaveHalf half)
{
    switch (half) {
    case LeaveHalf::Am: return QStringLiteral("am");
    case LeaveHalf::Pm: return QStringLiteral("pm");
    case LeaveHalf::All: break;
    }
    return QStringLiteral("all");
}

std::optional<LeaveHalf> LeaveBook::halfFromKey(const QString& key)
{
    if (key == QLatin1String("all")) return LeaveHalf::All;
    if (key == QLatin1String("am")) return LeaveHalf::Am;
    if (key == QLatin1String("pm")) return LeaveHalf::Pm;
    return std::nullopt;
}

bool LeaveBook::hasTable(Database& db) { return db.hasTable(QStringLiteral("leaveentry")); }

void LeaveBook::ensureTable(Database& db)
{
    // Dates as yyyy-MM-dd: they sort and compare as text.
    db.exec(QStringLiteral("create table if not exists %1 (id integer primary key autoincrement, ygbh varchar(50) not null, "
                           "type varchar(10) not null, day_from varchar(10) not null, day_to varchar(10) not null, "
                           "half varchar(3) not null default 'all', note text)")
                .arg(QLatin1String(Table)));
    // Serves both the per-employee filter and the ordering by first day.
    db.exec(QStringLiteral("create index if not exists %1_ygbh on %1 (ygbh, day_from)").arg(QLatin1String(Table)));
}

std::vector<LeaveEntry> LeaveBook::entries(Database& db, const QDate& from, const QDate& to, const QString& ygbh)
{
    std::vector<LeaveEntry> out;
    if (!hasTable(db)) return out;
    // "where 1" lets each optional filter below be appended with " and".
    QString sql = QStringLiteral("select %1 from %2 where 1").arg(Columns, QLatin1String(Table));
    Params params;
    if (from.isValid()) {
        // An overlap test done on ISO text. An entry from the 28th of one month to the 2nd of the
        // next is kept for a query over the whole second month.
        sql += QStringLiteral(" and day_from<=:to and day_to>=:from");
        params.append({":from", from.toString(Qt::ISODate)});
        params.append({":to", to.toString(Qt::ISODate)});
    }
    if (!ygbh.isEmpty()) {
        sql += QStringLiteral(" and ygbh=:ygbh");
        params.append({":ygbh", ygbh});
    }
    // id breaks ties between entries of the same employee starting on the same day.
    sql += QStringLiteral(" order by ygbh, day_from, id");
    for (const auto& row : db.query(sql, params).rows) out.push_back(entryOf(row));
    return out;
}

std::optional<LeaveEntry> LeaveBook::find(Database& db, qint64 id)
{
    if (!hasTable(db)) return std::nullopt;
    const QueryResult r = db.query(QStringLiteral("select %1 from %2 where id=:id").arg(Columns, QLatin1String(Table)),
                                   {{":id", Value(id)}});
    if (r.rows.empty()) return std::nullopt;
    return entryOf(r.rows.front());
}

std::vector<LeaveEntry> LeaveBook::halfDays(Database& db, const QString& ygbh)
{
    std::vector<LeaveEntry> out;
    if (!hasTable(db)) return out;
    const QueryResult r = db.query(
        QStringLiteral("select %1 from %2 where ygbh=:ygbh and half<>'all'").arg(Columns, QLatin1String(Table)),
        {{":ygbh", ygbh}});
    for (const auto& row : r.rows) out.push_back(entryOf(row));
    return out;
}

// Does not check hasTable(), since it reads kqk and kqkend. It returns an empty pair when neither
// table has a record for the number.
std::pair<QString, QString> LeaveBook::latestNames(Database& db, const QString& ygbh)
{
    // The import's rule: the latest record of the number, the archive's included.
    const QueryResult r = db.query(QStringLiteral("select bm, xm from (select bm, xm, dksj from kqk where ygbh=:y union all "
                                                  "select bm, xm, dksj from kqkend where ygbh=:y) order by dksj desc limit 1"),
                                   {{":y", ygbh}});
    if (r.rows.empty()) return {};
    return {r.rows.front()[0].toText(), r.rows.front()[1].toText()};
}
