#pragma once
#include "bench/biff8writer.h"
#include <QString>
#include <vector>

// Writes one punch export in the format its suffix names (.xls, .xlsx, .csv)
// from the same cells, so one table of cases covers every format. A .csv
// holds the first sheet only, each cell as the text a time clock writes:
// date-times as yyyy-MM-dd HH:mm:ss, dates as yyyy-MM-dd, times as HH:mm:ss.
// Throws std::runtime_error when the file cannot be written.
void writeExport(const QString& path, const std::vector<Biff8Writer::Sheet>& sheets);
