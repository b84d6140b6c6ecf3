#pragma once
#include "store/dataset.h"
#include "store/datasetmodel.h"
#include "store/workcheck.h"
#include <functional>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One sheet of an exported workbook: a title row from the columns, then the rows.
struct XlsxSheet {
    QString name;
    const DataSet* data = nullptr;
    std::vector<GridColumn> columns;
};

// Writes the sheets into one .xlsx. The file is written beside the target and
// moved over it only when complete, so a failure leaves any old file whole.
// Throws CommandRefused with the reason.
// check hears the rows written every few hundred and may stop it there.
void exportXlsx(const QString& path, const std::vector<XlsxSheet>& sheets, const WorkCheck& check = {});

// Makes a workbook beside path, lets fill write its sheets, then moves it over
// path; a failure (fill may throw) leaves any old file whole.
void writeWorkbook(const QString& path, const std::function<void(lxw_workbook*)>& fill);

// Cells written through these are checked: a cell the writer refuses (a text
// over 32,767 characters, say) fails the export, naming the cell, rather
// than leaving it out. Row and column are 0-based, as the writer's.
void writeXlsxString(lxw_worksheet* ws, unsigned row, unsigned col, const QString& text, lxw_format* format = nullptr);
void writeXlsxNumber(lxw_worksheet* ws, unsigned row, unsigned col, double value, lxw_format* format = nullptr);
void writeXlsxBlank(lxw_worksheet* ws, unsigned row, unsigned col, lxw_format* format);
