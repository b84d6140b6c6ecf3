#pragma once
#include "store/datetime.h"
#include <QString>
#include <cmath>
#include <vector>

// One cell as a reader found it. Readers keep what the file says; the import
// decides what a cell means for its column.
struct SheetCell {
    // Unresolved: a value the file does not hold (a formula without its
    // result, an error value); text says what the cell is, after "是".
    // Time: a cell formatted as a time of day alone; text is what the reader
    // found before it knew the time (what every column but a time column reads).
    enum class Kind { Empty, Number, Text, DateTime, Unresolved, Time };
    Kind kind = Kind::Empty;
    double number = 0;  // Number
    QString text;       // Text, Unresolved, Time
    DateTime dateTime;  // DateTime: a cell formatted as a date; Time: seconds since midnight

    static SheetCell ofNumber(double v) { SheetCell c; c.kind = Kind::Number; c.number = v; return c; }
    static SheetCell ofText(const QString& t) { SheetCell c; c.kind = Kind::Text; c.text = t; return c; }
    static SheetCell ofDateTime(DateTime d) { SheetCell c; c.kind = Kind::DateTime; c.dateTime = d; return c; }
    static SheetCell ofUnresolved(const QString& what) { SheetCell c; c.kind = Kind::Unresolved; c.text = what; return c; }
    static SheetCell ofTime(qint64 secondOfDay, const QString& asFound)
    {
        SheetCell c; c.kind = Kind::Time; c.dateTime = DateTime::fromSeconds(secondOfDay); c.text = asFound; return c;
    }
    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.isEmpty()); }
};

struct SheetRow {
    int number = 0; // 1-based row number in the sheet, for messages
    std::vector<SheetCell> cells;
};

// The sheet an import reads: its title row and the rows below it.
struct SheetData {
    QString sheetName;
    std::vector<SheetCell> titles;
    std::vector<SheetRow> rows;
    // Serial numbers count days from 1904-01-01 instead of 1899-12-30.
    bool date1904 = false;
};

// Cells merged into one: rows 1-based as SheetRow numbers them, columns 0-based.
struct CellRange {
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
};

// Where a reader hands the rows of the sheet it reads, one at a time, so that
// no reader holds more than a row of a sheet whatever its size.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Once, before the first row.
    virtual void begin(const QString& sheetName, bool date1904) = 0;
    // The sheet's merged cells, after begin and before the first row, from
    // the readers that know them.
    virtual void merged(std::vector<CellRange>&&) {}
    // Each row holding anything, in sheet order; number is 1-based.
    virtual void row(int number, std::vector<SheetCell>&& cells) = 0;
};

// Serial numbers from 1900-01-01 to 9999-12-31: what a number standing for a
// date may be.
inline bool isSerialDate(double serial) { return serial >= 1 && serial < 2958466; }

// An Excel serial day number as a date-time, rounded to the whole second so
// that 07:52:11 stays 07:52:11 whatever the binary fraction.
inline DateTime serialToDateTime(double serial, bool date1904)
{
    const qint64 seconds = std::llround(serial * double(DateTime::SecondsPerDay));
    return DateTime::fromSeconds(seconds + (date1904 ? 1462 * DateTime::SecondsPerDay : 0));
}
