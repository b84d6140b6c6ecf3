#pragma once
#include "store/value.h"
#include <QString>

class Database;
class Session;

// "删除人员" of the employee list: every kqk row of the current entry's
// number, after the shell has asked with describe()'s figures.
namespace EmployeeDeletion {

struct Target {
    QString bm, xm;
    Value ygbh;      // null for the entry of rows without a number
    qint64 records = 0;
    QString backupFolder; // where the backup taken first goes
};

// The employee and how many kqk rows carry its number; refused on a
// read-only file.
Target describe(Database& db, const QString& bm, const QString& xm, const Value& ygbh);
// The same for the employee list's current entry; refused too when the list
// is empty and during an analysis.
Target describe(Session& session);
// The confirmation text naming the employee, the number of records and
// where the backup goes.
QString question(const Target& target);
// A backup of the whole database, then the rows deleted, under one write
// lock; no backup, nothing deleted. Returns the backup.
QString remove(Database& db, const Target& target);
// The same from the window: refused during an analysis; reopens both lists.
QString remove(Session& session, const Target& target);

} // namespace EmployeeDeletion
