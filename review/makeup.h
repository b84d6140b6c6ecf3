#pragma once
#include "store/datetime.h"
#include <QString>
#include <optional>

class Database;
class Session;

// One make-up punch: who, and the day and slot time it is entered for.
struct MakeupPunch {
    QString bm, xm, ygbh;
    QString dateLabel; // the day as the make-up window's label shows it
    QString slotTime;  // "8:00"
};

// "补卡": one "补卡" punch with js 0, dated by the date label and timed by a
// slot. The window enters it for the employee list's current entry and shows
// it in the main window's punch list; the command line names the employee.
namespace Makeup {

// Writes the punch; returns its id. Refused (CommandRefused) when the label
// and slot time do not read as a date-time; nothing is written then.
qint64 enter(Database& db, const MakeupPunch& punch);

// The department a make-up punch of the employee carries: that of the punch
// the punch list shows first for them, their earliest.
QString departmentOf(Database& db, const QString& ygbh);

// As the window's button does: the slot time is the slot data set's current
// row. Refused (CommandRefused) without employee, without slot row, or when
// the label and slot time do not read as a date-time; nothing is appended then.
void enterFromSlotSet(Session& session, const QString& dateLabel);

// The same with the slot time given ("8:00"). The department is that of the
// punch list's current row; the new row is appended to the list, sorted into
// the list's order and made current.
void enter(Session& session, const QString& dateLabel, const QString& slotTime);

// The day the window opens on: the day chosen in the punch grid, else the
// latest punch of the listed employee; nullopt when there is neither.
std::optional<DateTime> openingDay(Session& session);

// Puts the slot data set in time-of-day order ("8:00" before "18:00"), then
// by shift and slot code. Does nothing while an analysis runs or a row is
// being edited, since the engine and the settings window share the set.
void orderSlotsByTime(Session& session);

} // namespace Makeup
