#pragma once
#include <QDate>
#include <QString>
#include "store/workcheck.h"

class MonthSheet;
class QPagedPaintDevice;
class QPainter;

// The monthly sheet on paper: A4 landscape with every day of the month across
// the page, the title, the print date and the column titles on every page,
// coloured marks, shaded rest days, the legend and "第 n 页 共 m 页".
namespace MonthSheetReport {

// Pages the sheet takes.
int pageCount(const QPagedPaintDevice& device, const MonthSheet& sheet);
// Paints from the device's current page on (set up with setUpLandscapePage);
// returns the pages used.
int paint(QPainter& painter, QPagedPaintDevice& device, const MonthSheet& sheet, const QDate& printDate,
          const WorkCheck& check = {});
// The whole sheet into one PDF, replaced only when complete; returns the page
// count. Throws CommandRefused with the reason.
// stopRequested, asked before each page, ends it with WorkStopped and no file written.
int writePdf(const QString& path, const MonthSheet& sheet, const QDate& printDate = QDate::currentDate(),
             const WorkCheck& check = {});

} // namespace MonthSheetReport
