#pragma once
#include "import/sheetdata.h"

// The two halves of a punch time that an export writes in two columns: each a
// date or time cell, a serial number or a text.
namespace PunchTimes {

// A date alone as text: the locale's short date format or yyyy-M-d (also
// with "/" or ".").
bool parseDate(const QString& text, DateTime& out);
// A time of day as text: H:mm or H:mm:ss.
bool parseTimeOfDay(const QString& text, qint64& secondOfDay);

// The day a date column's cell names (a date-time cell gives its date).
bool dateOf(const SheetCell& cell, bool date1904, DateTime& out);
// The time a time column's cell names (a date-time cell gives its time of day).
bool timeOfDayOf(const SheetCell& cell, qint64& secondOfDay);

} // namespace PunchTimes
