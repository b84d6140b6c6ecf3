#pragma once
#include "store/datetime.h"
#include <QDate>
#include <QString>
#include <map>
#include <vector>

class Database;

// The shift each analysed employee-day chose, and the window of punches the
// day was analysed from: what worked hours and overtime are computed from.
// Written by the analysis, removed with the analysis it records (the day's or
// the employee's cancel); the table is made by the first run that needs it.
// A run appends a row an employee and month holding its days, not a row a
// day, and changes nothing in place: the cipher encrypts every page a commit
// touches, and appending touches the table's last page alone. A later line
// for a day overrides an earlier one; removing a day appends its number.
struct DayShift {
    QString ygbh;
    QDate day;
    QString shift; // empty: no shift fitted
    DateTime windowFrom, windowTo;
};

namespace DayShifts {
bool hasTable(Database& db);
void ensureTable(Database& db);
// The records of the days from..to (all employees).
std::vector<DayShift> between(Database& db, const QDate& from, const QDate& to);
// Adds or replaces one employee's days: a row appended a month they touch.
void put(Database& db, const QString& ygbh, const std::vector<DayShift>& days);
void removeDay(Database& db, const QString& ygbh, const QDate& day);
void removeEmployee(Database& db, const QString& ygbh);
// With the punch records they were analysed from (emptied, moved out).
void removeAll(Database& db);
} // namespace DayShifts
