#pragma once
#include <QString>
#include "store/workcheck.h"

class MonthSheet;

// The sheet as one worksheet: title line, column titles, one row an employee;
// the employee columns and the titles frozen, marks coloured, rest days
// shaded, totals as numbers. Written beside the target and moved over it when
// complete. Throws CommandRefused with the reason.
// stopRequested, asked every few hundred rows, ends it with WorkStopped and no file written.
void exportMonthSheetXlsx(const QString& path, const MonthSheet& sheet, const WorkCheck& check = {});
