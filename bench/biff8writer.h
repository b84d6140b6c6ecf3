#pragma once
#include "store/datetime.h"
#include <QString>
#include <utility>
#include <vector>

// Excel 97-2003 workbooks as spreadsheet programs and clocks write them: text
// and number cells, date-times as numbers in a date-time format, in a
// compound file; and, on request, the structures other writers use (strings
// split across records, RK numbers, LABEL records, Excel 95's format, 1904
// dates, hidden sheets, a small stream). Enough to build import inputs
// without a spreadsheet program.
class Biff8Writer {
public:
    struct Cell {
        // Formula: a constant formula whose stored result is number, in the
        // date-time format when asDateTime.
        // Date, Time: a date-time in a date-only or time-only format.
        // FormulaText, FormulaBool, FormulaError: a formula whose stored
        // result is text, number as a truth value, or the error code number.
        // Bool: a truth value (number 0 or 1), as a BOOLERR record.
        enum class Kind { Empty, Text, Number, DateTime, Formula, Date, Time, FormulaText, FormulaBool, FormulaError, Bool } kind = Kind::Empty;
        bool asDateTime = false;
        QString text;
        double number = 0;
        DateTime dateTime;
    };
    using Row = std::vector<Cell>;

    static Cell text(const QString& t) { Cell c; c.kind = Cell::Kind::Text; c.text = t; return c; }
    static Cell number(double n) { Cell c; c.kind = Cell::Kind::Number; c.number = n; return c; }
    static Cell dateTime(DateTime d) { Cell c; c.kind = Cell::Kind::DateTime; c.dateTime = d; return c; }
    static Cell date(DateTime d) { Cell c; c.kind = Cell::Kind::Date; c.dateTime = d; return c; }
    // A time of day: the fraction of a day, in a time format.
    static Cell time(int hour, int minute, int second)
    {
        Cell c; c.kind = Cell::Kind::Time; c.dateTime = DateTime::fromSeconds(hour * 3600 + minute * 60 + second); return c;
    }
    static Cell formula(double result, bool asDateTime = false)
    {
        Cell c; c.kind = Cell::Kind::Formula; c.number = result; c.asDateTime = asDateTime; return c;
    }
    static Cell boolean(bool b) { Cell c; c.kind = Cell::Kind::Bool; c.number = b; return c; }
    static Cell formulaText(const QString& t) { Cell c; c.kind = Cell::Kind::FormulaText; c.text = t; return c; }
    static Cell formulaBool(bool b) { Cell c; c.kind = Cell::Kind::FormulaBool; c.number = b; return c; }
    static Cell formulaError(int code) { Cell c; c.kind = Cell::Kind::FormulaError; c.number = code; return c; }
    static double serialOf(DateTime d) { return double(d.seconds()) / 86400.0; }

    // 0-based, inclusive.
    struct Range { unsigned firstRow, lastRow, firstColumn, lastColumn; };
    struct Options {
        std::vector<Range> merged;
        // Marks the workbook as saved with a password (its records stay plain).
        bool passwordProtected = false;
        // Dates counted from 1904-01-01.
        bool date1904 = false;
        // Shared strings in records of at most this many bytes, split inside
        // strings, the rest of a split string one byte wide where it can be;
        // every other string carries rich-text runs and phonetic text.
        int stringRecordLimit = 8224;
        // Numbers as RK values, several in a row as one MULRK record.
        bool rkNumbers = false;
        // Texts as LABEL records rather than shared strings; as RSTRING
        // records, with formatting runs, when richLabels.
        bool labels = false;
        bool richLabels = false;
        // Excel 5.0/95: a Book stream, texts as LABEL records in codePage.
        bool biff5 = false;
        int codePage = 1200;
        // Written bottom row first, as some writers order their cells.
        bool rowsReversed = false;
        // Not padded to 4,096 bytes: the stream goes into the mini stream.
        bool smallStream = false;
    };

    struct Sheet {
        QString name;
        std::vector<Row> rows;
        bool hidden = false;
    };

    // At most 65,536 rows. Throws std::runtime_error when the file cannot be written.
    static void write(const QString& path, const QString& sheetName, const std::vector<Row>& rows);
    static void write(const QString& path, const QString& sheetName, const std::vector<Row>& rows,
                      const Options& options);
    // Several sheets in this order; the merged ranges of options apply to the first.
    static void write(const QString& path, const std::vector<Sheet>& sheets);
    static void write(const QString& path, const std::vector<Sheet>& sheets, const Options& options);
    // The Workbook (or Book) stream alone, as write puts it in the file.
    static QByteArray stream(const std::vector<Sheet>& sheets, const Options& options);
    // A compound file holding the given streams, e.g. the two streams a
    // password-protected .xlsx is saved as.
    static void writeCompoundFile(const QString& path, const std::vector<std::pair<QString, QByteArray>>& streams);
};
