#pragma once
#include <QString>

class Session;

// What the punch grid knows beyond its data: which day a click
// chose, and how a row is to be coloured.
namespace PunchGrid {

enum class RowMark { None, HighlightedDay, HandMarked };
// What a row's status word asks of its status cell.
enum class StatusMark { None, LateOrEarly, Missing, Undetermined, Makeup, Repeated };

// A click in the punch grid: takes HighlightDay and the session's selection
// (number, department, name, day) from the punch list's current row (the
// clicked one), then refreshes the list keeping its current row and order.
void cellClick(Session& session);
// The leave that covers the selection's employee and day ("本日请假：上午事假"),
// empty when none does.
QString leaveNote(Session& session);

// What a user does by choosing a row (scripts and tests drive the lists so): the employee
// list's first entry with that number (false when none), and the punch
// list's row with that id (false when it is not listed).
bool selectEmployee(Session& session, const QString& ygbh);
bool selectPunch(Session& session, qint64 id);

// HandMarked (shi "-1", drawn red) wins over HighlightedDay (nyr equals
// HighlightDay as text, drawn teal).
RowMark rowMark(Session& session, int row);
// By the status word bz, compared exactly after trimming.
StatusMark statusMark(Session& session, int row);
// The status cell's tooltip, empty when it has none.
QString statusToolTip(StatusMark mark);

} // namespace PunchGrid
