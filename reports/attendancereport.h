#pragma once
#include "reports/reportform.h"

// The attendance-days report "出勤天数统计" over the attendance-days query.
class AttendanceReport : public ReportForm {
    Q_OBJECT
public:
    explicit AttendanceReport(DataSet& attendanceDays, QObject* parent = nullptr);
    static ReportLayouts::Layout reportLayout();
};
