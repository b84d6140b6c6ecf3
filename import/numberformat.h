#pragma once
#include <QString>

// Which number formats show a date or a time: what tells a date cell from a
// number in a workbook, where both are stored as numbers.
namespace NumberFormat {

// The built-in formats 14-22 and 45-47, and those that Chinese, Japanese and
// Korean versions number 27-36 and 50-58.
bool isBuiltinDate(int id);
// A custom format code with a date or time letter outside quotes, escapes and
// brackets (elapsed-time brackets count).
bool isDateCode(const QString& code);

} // namespace NumberFormat
