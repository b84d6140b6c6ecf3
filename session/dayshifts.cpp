#include "session/dayshifts.h"
#include "store/database.h"

bool DayShifts::hasTable(Database& db)
{
    return db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name='dayshift'")).toInt() > 0;
}

void DayShifts::ensureTable(Database& db)
{
    // Keyed by employee and day, without a rowid: a run writes one row a day.
    db.exec(QStringLiteral("create table if not exists dayshift (ygbh varchar(50) not null, day varchar(10) not null, "
                           "bcm varchar(50), win_from datetime, win_to datetime, primary key (ygbh, day)) without rowid"));
}

std::vector<DayShift> DayShifts::between(Database& db, const QDate& from, const QDate& to)
{
    std::vector<DayShift> out;
    if (!hasTable(db)) return out;
    Statement st(db, QStringLiteral("select ygbh, day, bcm, win_from, win_to from dayshift where day>=:a and day<=:b"));
    st.bind({{":a", from.toString(Qt::ISODate)}, {":b", to.toString(Qt::ISODate)}});
    while (st.step())
        out.push_back({st.value(0).toText(), QDate::fromString(st.value(1).toText(), Qt::ISODate), st.value(2).toText(),
                       st.value(3).toDateTime(), st.value(4).toDateTime()});
    return out;
}

void DayShifts::removeDay(Database& db, const QString& ygbh, const QDate& day)
{
    if (hasTable(db))
        db.exec(QStringLiteral("delete from dayshift where ygbh=:y and day=:d"), {{":y", ygbh}, {":d", day.toString(Qt::ISODate)}});
}

void DayShifts::removeEmployee(Database& db, const QString& ygbh)
{
    if (hasTable(db)) db.exec(QStringLiteral("delete from dayshift where ygbh=:y"), {{":y", ygbh}});
}
