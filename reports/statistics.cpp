/*
 * Builds the two read-only statistics queries over kqk and the column sets that show and export
 * them. Both DataSets are made without a database and get the session's connection in recompute,
 * so recompute has to run before either is read; close releases both. periodText queries kqk
 * directly for its earliest and latest dksj.
 */
#include "reports/statistics.h"
#include "session/session.h"
#include "store/database.h"

// Every column is named, so the names do not depend on the engine's choice.
// A null bz fails both comparisons and is not counted; an empty one is a status word.
const char* const Statistics::AnomalySql =
    "SELECT BM AS BM,XM AS XM,YGBH AS YGBH,BZ AS BZ,SUM(JS) AS Expr1004 FROM KQK "
    "where (bz<>'正常') and (bz<>'重复打卡') GROUP BY bm,xm,ygbh,bz";
// The inner distinct turns every punch of one person on one nyr into a single row, so count(*)
// counts days, not punches: three punches on one day and one on another give 2.
const char* const Statistics::AttendanceSql =
    "SELECT BM AS BM,XM AS XM,YGBH AS YGBH,count(*) AS Expr1003 from (SELECT distinct bm,xm,ygbh,nyr FROM KQK) "
    "GROUP BY bm,xm,ygbh order by bm,xm,ygbh";

Statistics::Statistics(Session& session)
    : m_session(session),
      m_anomalyTotals(nullptr, QString::fromUtf8(AnomalySql)),
      m_attendanceDays(nullptr, QString::fromUtf8(AttendanceSql))
{
}

void Statistics::recompute()
{
    // The connection is taken from the session on each call, not at construction.
    Database& db = m_session.db();
    m_anomalyTotals.setDatabase(&db);
    m_attendanceDays.setDatabase(&db);
    // Closing before opening forces a fresh run even when the set is already open.
    m_anomalyTotals.close();
    m_anomalyTotals.open();
    m_attendanceDays.close();
    m_attendanceDays.open();
}

void Statistics::close()
{
    m_anomalyTotals.close();
    m_attendanceDays.close();
}

QString Statistics::periodText() const
{
    Database& db = m_session.db();
    const Value first = db.scalar(QStringLiteral("select min(dksj) from kqk"));
    const Value last = db.scalar(QStringLiteral("select max(dksj) from kqk"));
    // min and max give null when kqk has no rows, which yields the empty text.
    if (first.isNull() || last.isNull()) return QString();
    // The month is zero-padded to two digits, so March 2010 reads "2010-03".
    auto month = [](DateTime d) { return QStringLiteral("%1-%2").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')); };
    const QString from = month(first.toDateTime()), to = month(last.toDateTime());
    return from == to ? from : QStringLiteral("%1至%2").arg(from, to);
}

std::vector<GridColumn> anomalyColumns()
{
    const Qt::Alignment c = Qt::AlignCenter;
    // Each field name must equal an alias in AnomalySql, because columns are looked up by name,
    // and writeSheet refuses a missing one.
    return {{"BM", QStringLiteral("部门"), 56, true, c},
            {"XM", QStringLiteral("姓名"), 56, true, c},
            {"YGBH", QStringLiteral("员工编号"), 56, true, c},
            {"BZ", QStringLiteral("备注"), 67, true, c},
            {"Expr1004", QStringLiteral("累计"), 56, true, c}};
}

std::vector<GridColumn> attendanceColumns()
{
    const Qt::Alignment c = Qt::AlignCenter;
    return {{"BM", QStringLiteral("部门"), 50, true, c},
            {"XM", QStringLiteral("姓名"), 50, true, c},
            {"YGBH", QStringLiteral("员工编号"), 50, true, c},
            {"Expr1003", QStringLiteral("出勤天数"), 52, true, c}};
}

// The sheets hold pointers to the two data sets, which must outlive them.
std::vector<XlsxSheet> statisticsSheets(const DataSet& anomalyTotals, const DataSet& attendanceDays)
{
    return {{QStringLiteral("考勤异常统计"), &anomalyTotals, anomalyColumns()},
            {QStringLiteral("出勤天数统计"), &attendanceDays, attendanceColumns()}};
}
