#pragma once
#include <QString>
#include "store/workcheck.h"
#include <functional>
#include <vector>

class QPainter;
class QPdfWriter;
class ReportForm;

// Paints into a PDF (the page set up by setUpPage, paint returning the page
// count) that replaces path only once every page is written. Throws
// CommandRefused with the reason.
int writePdf(const QString& path, const QString& title, const std::function<void(QPdfWriter&)>& setUpPage,
             const std::function<int(QPainter&, QPdfWriter&)>& paint);

// Writes the reports one after the other into one A4 PDF. The file is only
// replaced once every page is written. Returns the page count; throws
// CommandRefused with the reason.
int writeReportsPdf(const QString& path, const std::vector<const ReportForm*>& reports, const WorkCheck& check = {});
