/*
 * Splits a punch time that an export writes as a date column and a time column into a day and a
 * second of the day. dateOf and timeOfDayOf switch on the cell's kind: a date or time cell gives
 * its part directly, a bare number is taken as a serial date or as a fraction of a day, and text
 * goes to parseDate or parseTimeOfDay, with PunchColumns' parsing as the fallback. Each returns
 * false rather than throwing, leaving the caller to name the row that failed.
 */
#include "import/punchtimes.h"
#include "import/punchrows.h"
#include "store/datetexts.h"
#include <QRegularExpression>
#include <cmath>

namespace PunchTimes {

bool parseDate(const QString& text, DateTime& out)
{
    // The weekday is removed first, so that both the locale parse and the pattern below see the
    // date alone.
    const QString t = PunchColumns::withoutWeekday(text);
    if (DateTexts::tryParseDateOrIso(t, out)) return true;
    // Tried only when the locale's format fails; it also takes "." as a separator and needs a
    // four-digit year first.
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const QRegularExpressionMatch m = ymd.match(t);
    if (!m.hasMatch()) return false;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    // The pattern bounds only the digit counts, so a month of 13 or a day past the month's end is
    // rejected here.
    if (!DateTime::validDate(y, mo, d)) return false;
    out = DateTime::fromParts(y, mo, d);
    return true;
}

bool parseTimeOfDay(const QString& text, qint64& secondOfDay)
{
    static const QRegularExpression hms(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = hms.match(text.trimmed());
    if (!m.hasMatch()) return false;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
    // A missing seconds group captures nothing and toInt gives 0: "7:05" gives 7*3600 + 5*60 =
    // 25500.
    if (h > 23 || mi > 59 || s > 59) return false;
    secondOfDay = h * 3600 + mi * 60 + s;
    return true;
}

bool dateOf(const SheetCell& cell, bool date1904, DateTime& out)
{
    switch (cell.kind) {
    case SheetCell::Kind::DateTime: out = cell.dateTime.datePart(); return true;
    case SheetCell::Kind::Number:
        // A number outside the serial range is refused rather than read as a far-off date.
        if (!isSerialDate(cell.number)) return false;
        out = serialToDateTime(cell.number, date1904).datePart();
        return true;
    case SheetCell::Kind::Text: return parseDate(cell.text, out);
    default: return false;
    }
}

bool timeOfDayOf(const SheetCell& cell, qint64& secondOfDay)
{
    switch (cell.kind) {
    // A Time cell keeps seconds since midnight in dateTime, so its seconds are the time itself; a
    // DateTime cell needs secondOfDay.
    case SheetCell::Kind::Time: secondOfDay = cell.dateTime.seconds(); return true;
    case SheetCell::Kind::DateTime: secondOfDay = cell.dateTime.secondOfDay(); return true;
    case SheetCell::Kind::Number:
        // A fraction of a day, as a time cell stores it without its format.
        if (!(cell.number >= 0 && cell.number < 1)) return false;
        // Rounded to the whole second: 0.5 gives half of SecondsPerDay.
        secondOfDay = std::llround(cell.number * double(DateTime::SecondsPerDay));
        return true;
    case SheetCell::Kind::Text: {
        if (parseTimeOfDay(cell.text, secondOfDay)) return true;
        // A whole date-time where a time of day was expected: its time.
        DateTime whole;
        // Only the time of day is kept; the date in that text is dropped.
        if (!PunchColumns::parsePunchTime(cell.text, whole)) return false;
        secondOfDay = whole.secondOfDay();
        return true;
    }
    default: return false;
    }
}

} // namespace PunchTimes
