#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class Database;

// One shift as the command line lists it.
struct ShiftSummary {
    QString name;
    bool on = true;     // its default switch; a shift without a switch row is always on
    QString exceptions; // but_ as stored
    QStringList slotList; // "1/4=08:00", in slot order
};

// What the settings window does to the shifts, on a database: each refuses
// what the window refuses, with its words, and returns the line to print.
// Each runs in one transaction.
namespace ShiftCommands {

std::vector<ShiftSummary> list(Database& db);
// The slots numbered 1/m ... m/m in the order given, the shift switched on.
QString add(Database& db, const QString& name, const QStringList& times);
QString remove(Database& db, const QString& name);
QString rename(Database& db, const QString& from, const QString& to);
// The default switch: 1 on, -1 off.
QString setSwitch(Database& db, const QString& name, bool on);
// An exception: a department, or a name followed by an employee number.
QString addException(Database& db, const QString& name, const QString& entry);
QString removeException(Database& db, const QString& name, const QString& entry);

} // namespace ShiftCommands
