/*
 * Builds the attendance-days report as a ReportForm over the given data set, using a fixed layout.
 * The title band holds the title and four column headings between two rules, and the detail band
 * holds the four matching fields over a rule.
 */
#include "reports/attendancereport.h"

using namespace ReportLayouts;

// The static reportLayout supplies the layout before the base class is built.
AttendanceReport::AttendanceReport(DataSet& attendanceDays, QObject* parent) : ReportForm(attendanceDays, reportLayout(), parent)
{
    setObjectName(QStringLiteral("FTJ_PRT2"));
}

Layout AttendanceReport::reportLayout()
{
    Layout l;
    l.title = QStringLiteral("出勤天数统计");
    l.titleBand.height = 22.8;
    l.titleBand.items = {
        ReportLayouts::title(l.title, 2.1, 74.1),
        rule(0.8, 12.7, 75.7),
        heading(QStringLiteral("部  门"), 3.7),
        heading(QStringLiteral("姓  名"), 19.1),
        heading(QStringLiteral("编号"), 35.5),
        heading(QStringLiteral("出勤天数"), 50.5),
        rule(0.8, 21.4, 75.4),
    };
    l.detailBand.height = 8.5;
    l.detailBand.items = {
        field(QStringLiteral("BM"), 3.4, 13.2),
        field(QStringLiteral("XM"), 18.8, 13.2),
        field(QStringLiteral("YGBH"), 35.2, 10.3),
        field(QStringLiteral("Expr1003"), 50.3, 21.2),
        rule(0.5, 7.4, 75.7),
    };
    return l;
}
