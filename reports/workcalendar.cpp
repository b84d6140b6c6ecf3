/*
 * Reads and writes the work calendar: a work week kept as a comma-separated list of day numbers
 * under workweek in qtszk, and single-date overrides in workcalendar keyed by ISO date text. load
 * builds a value from both, and isWorkday checks the overrides before the work week. setDay and
 * setWorkWeek write straight to the database in a transaction and leave any loaded WorkCalendar
 * unchanged, so a caller loads again to see the change.
 */
#include "reports/workcalendar.h"
#include "store/database.h"
#include "store/errors.h"
#include <QStringList>
#include <algorithm>

namespace {

const QString WorkWeekName = QStringLiteral("workweek");

bool hasCalendarTable(Database& db) { return db.hasTable(QStringLiteral("workcalendar")); }

void ensureCalendarTable(Database& db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS workcalendar (day VARCHAR(10) PRIMARY KEY, workday INTEGER)"));
}

// Parts that are not integers in 1..7, and repeats, are dropped before sorting; "5, 1,x,9,1"
// yields [1, 5].
QList<int> parseWorkWeek(const QString& text)
{
    QList<int> days;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int d = part.trimmed().toInt(&ok);
        if (ok && d >= 1 && d <= 7 && !days.contains(d)) days << d;
    }
    std::sort(days.begin(), days.end());
    return days;
}

} // namespace

WorkCalendar WorkCalendar::load(Database& db)
{
    WorkCalendar cal;
    const QueryResult week = db.query(QStringLiteral("select val from qtszk where name=:n"), {{":n", WorkWeekName}});
    // An empty work week is a valid choice (every day a rest day) once stored.
    if (!week.rows.empty()) cal.m_workWeek = parseWorkWeek(week.rows.front()[0].toText());
    // Without the table, only the work week decides.
    if (!hasCalendarTable(db)) return cal;
    const QueryResult days = db.query(QStringLiteral("select day, workday from workcalendar"));
    for (const auto& row : days.rows) {
        const QDate d = QDate::fromString(row[0].toText(), Qt::ISODate);
        // Rows with an unparsable date or a null workday are skipped; any nonzero value means a
        // workday.
        if (d.isValid() && !row[1].isNull()) cal.m_exceptions.insert(d, row[1].toInt() != 0);
    }
    return cal;
}

bool WorkCalendar::isWorkday(const QDate& day) const
{
    const auto it = m_exceptions.constFind(day);
    if (it != m_exceptions.constEnd()) return *it;
    return m_workWeek.contains(day.dayOfWeek());
}

void WorkCalendar::setDay(Database& db, const QDate& day, bool workday)
{
    if (!day.isValid()) throw CommandRefused(QStringLiteral("无效的日期"));
    // The work week is read first so that the new value can be judged against it.
    const WorkCalendar current = load(db);
    Transaction tx(db);
    ensureCalendarTable(db);
    const QString key = day.toString(Qt::ISODate);
    db.exec(QStringLiteral("delete from workcalendar where day=:d"), {{":d", key}});
    // An override is stored only when it differs from the work week. With Monday to Friday,
    // marking a Saturday a workday inserts a 1; marking it a rest day again only deletes the row.
    if (current.m_workWeek.contains(day.dayOfWeek()) != workday)
        db.exec(QStringLiteral("insert into workcalendar (day, workday) values (:d, :w)"),
                {{":d", key}, {":w", Value(workday ? 1 : 0)}});
    tx.commit();
}

void WorkCalendar::setWorkWeek(Database& db, const QList<int>& days)
{
    QStringList parts;
    for (int d : days) {
        // The check runs before the transaction, so a bad day leaves the stored week unchanged;
        // repeated days are stored as given and dropped when loaded.
        if (d < 1 || d > 7) throw CommandRefused(QStringLiteral("无效的星期：%1").arg(d));
        parts << QString::number(d);
    }
    Transaction tx(db);
    db.exec(QStringLiteral("delete from qtszk where name=:n"), {{":n", WorkWeekName}});
    db.exec(QStringLiteral("insert into qtszk (name, val) values (:n, :v)"), {{":n", WorkWeekName}, {":v", parts.join(u',')}});
    tx.commit();
}
