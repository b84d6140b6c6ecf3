/*
 * Builds the anomaly totals report as a ReportForm over the given data set, using a fixed layout.
 * The title band holds the title and five column headings between two rules, and the detail band
 * holds the five matching fields over a rule.
 */
#include "reports/anomalyreport.h"

using namespace ReportLayouts;

// reportLayout is static, so the layout can be built here while the base class is still being
// constructed.
AnomalyReport::AnomalyReport(DataSet& anomalyTotals, QObject* parent) : ReportForm(anomalyTotals, reportLayout(), parent)
{
    setObjectName(QStringLiteral("ftj_prt"));
}

Layout AnomalyReport::reportLayout()
{
    Layout l;
    l.title = QStringLiteral("考勤异常统计");
    l.titleBand.height = 22.0;
    // Each heading sits close to the left edge of the field below it, for example 部  门 at 2.1 over
    // BM at 1.1.
    l.titleBand.items = {
        ReportLayouts::title(l.title, 0.0, 76.5),
        rule(0.8, 12.7, 75.7),
        heading(QStringLiteral("部  门"), 2.1),
        heading(QStringLiteral("姓  名"), 17.2),
        heading(QStringLiteral("编号"), 32.5),
        heading(QStringLiteral("备  注"), 47.6),
        heading(QStringLiteral("累计"), 63.0),
        rule(0.8, 21.4, 75.4),
    };
    l.detailBand.height = 8.7;
    l.detailBand.items = {
        field(QStringLiteral("BM"), 1.1, 14.0),
        field(QStringLiteral("XM"), 17.5, 12.7),
        field(QStringLiteral("YGBH"), 32.3, 10.3),
        field(QStringLiteral("BZ"), 47.4, 13.0),
        field(QStringLiteral("Expr1004"), 63.0, 10.6),
        rule(0.5, 7.4, 75.7),
    };
    return l;
}
