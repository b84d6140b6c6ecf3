#pragma once
#include "import/punchlayout.h"
#include "import/sheetlayout.h"
#include <QString>

// What the layouts share: cell texts as kqk takes them, and the refusals that
// name the row and the column.
namespace LayoutCells {

const SheetCell& at(const SheetRow& row, int column);
// bm, xm and ygbh as kqk takes them; a number keeps its leading zeros and
// loses the spaces some clocks pad it with.
QString text(const SheetCell& c);
QString number(const SheetCell& c);
// A value as the clerk sees it, for messages.
QString describe(const SheetCell& c);
bool isBlank(const SheetCell& c);
// A time cell that says there was no punch: 缺卡, 未打卡, 旷工, "-".
bool saysNoPunch(const SheetCell& c);

// A title as a row writes it, trimmed.
QString title(const SheetCell& c);
// The department and name of a row, where the export has them, and the
// refusal of a text too long for kqk (the number is p's already).
void takePerson(const LayoutSheet& s, const SheetRow& row, const PunchLayout& columns, ImportedPunch& p);

[[noreturn]] void refuseUnresolved(const LayoutSheet& s, int row, const QString& title, const SheetCell& c);
void refuseLong(const LayoutSheet& s, int row, const QString& title, const QString& text);
[[noreturn]] void refuseValue(const LayoutSheet& s, int row, const QString& title, const QString& value, const QString& wanted);

// The times of day a clock writes into one cell: one a line, spaced, or run
// together ("19:5019:51"); false when anything else stands among them.
bool timesInText(const QString& text, std::vector<qint64>& secondsOfDay);

// A punch time in one cell: a date cell, a serial number or a text.
bool wholeTime(const SheetCell& c, bool date1904, DateTime& out);

} // namespace LayoutCells
