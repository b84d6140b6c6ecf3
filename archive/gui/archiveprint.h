#pragma once

#include "store/workcheck.h"
#include <functional>
#include <memory>

class DataSet;
class QPagedPaintDevice;
class QPrinter;

// The query window's "打印": the shown result, titled "考勤查询", in the plain
// style of the statistics reports (A4, 10 mm margins, a title band with
// headings on the first page, one detail band with a rule per record).
namespace ArchivePrint {

// Lays the pages out on any paged device (a printer, a PDF writer); rows are
// read in the data set's order without moving its cursor. Throws TvError.
// stopRequested, asked before each page, ends it with WorkStopped.
void paint(QPagedPaintDevice& device, const DataSet& result, const WorkCheck& check = {});

// A printer made ready for one job of the query's pages.
void setUp(QPrinter& printer);

} // namespace ArchivePrint
