#pragma once
#include "reports/reportform.h"

// The anomaly report "考勤异常统计" over the anomaly totals query.
class AnomalyReport : public ReportForm {
    Q_OBJECT
public:
    explicit AnomalyReport(DataSet& anomalyTotals, QObject* parent = nullptr);
    static ReportLayouts::Layout reportLayout();
};
