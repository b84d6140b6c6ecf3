#pragma once
#include "store/datetime.h"
#include <QString>
#include <optional>

class Session;

// "补卡" of the make-up window: one "补卡" punch with js 0 through
// the main window's punch list, for the employee list's current entry, dated
// by the date label and timed by a slot.
namespace Makeup {

// As the window's button does: the slot time is the slot data set's current
// row. Refused (CommandRefused) without employee, without slot row, or when
// the label and slot time do not read as a date-time; nothing is appended then.
void enterFromSlotSet(Session& session, const QString& dateLabel);

// The same with the slot time given ("8:00").
void enter(Session& session, const QString& dateLabel, const QString& slotTime);

// The day the window opens on: the day chosen in the punch grid, else the
// latest punch of the listed employee; nullopt when there is neither.
std::optional<DateTime> openingDay(Session& session);

// Puts the slot data set in time-of-day order ("8:00" before "18:00"), then
// by shift and slot code. Does nothing while an analysis runs or a row is
// being edited, since the engine and the settings window share the set.
void orderSlotsByTime(Session& session);

} // namespace Makeup
