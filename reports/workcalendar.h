#pragma once
#include <QDate>
#include <QHash>
#include <QList>

class Database;

// Which days are workdays: a work week (Monday to Friday unless set otherwise,
// kept in qtszk as "workweek") and single dates that differ from it (holidays,
// weekend workdays), kept in the table workcalendar. Files made before the
// table existed read as having no such dates; the table is made on first write.
class WorkCalendar {
public:
    // Reads both; a file without the table has no exceptions.
    static WorkCalendar load(Database& db);

    // Qt's day numbers, 1 = Monday .. 7 = Sunday.
    QList<int> workWeek() const { return m_workWeek; }
    bool isWorkday(const QDate& day) const;
    // The date is set apart from the work week.
    bool isException(const QDate& day) const { return m_exceptions.contains(day); }

    // Marks one date as a workday or a rest day; a date that then agrees with
    // the work week is dropped from the table.
    static void setDay(Database& db, const QDate& day, bool workday);
    // Stores the work week; refused when a day number is outside 1..7.
    static void setWorkWeek(Database& db, const QList<int>& days);

private:
    QList<int> m_workWeek{1, 2, 3, 4, 5};
    QHash<QDate, bool> m_exceptions;
};
