#pragma once
#include "store/dataset.h"
#include "store/datasetmodel.h"
#include "reports/xlsxexport.h"
#include <vector>

class Session;

// The two statistics over the working table kqk: anomaly totals per person and
// status word and attendance days per person. Both run on the
// session's connection; they are read-only and recomputed only when asked.
class Statistics {
public:
    // The aggregate columns carry the names the grids and reports bind to.
    static const char* const AnomalySql;
    static const char* const AttendanceSql;

    explicit Statistics(Session& session);

    DataSet& anomalyTotals() { return m_anomalyTotals; }
    DataSet& attendanceDays() { return m_attendanceDays; }

    // Close and open the anomaly totals, then the attendance days: a failure of the first leaves the second closed.
    void recompute();
    void close();
    // The months the punches of kqk span: "2010-11", "2010-11至2010-12", or
    // empty when kqk is empty.
    QString periodText() const;

private:
    Session& m_session;
    DataSet m_anomalyTotals;
    DataSet m_attendanceDays;
};

// The statistics window's columns; the spreadsheet export uses the same titles.
std::vector<GridColumn> anomalyColumns();
std::vector<GridColumn> attendanceColumns();

// Both tables as the sheets of one workbook, under the grids' column titles.
std::vector<XlsxSheet> statisticsSheets(const DataSet& anomalyTotals, const DataSet& attendanceDays);
