// The monthly sheet of 500 employees over 31 days: computed, as PDF and as a
// workbook. Aims: 0.2 s, 2 s and 1 s.
#include "bench/punchgen.h"
#include "reports/monthsheet.h"
#include "reports/monthsheetreport.h"
#include "reports/monthsheetxlsx.h"
#include "reports/workcalendar.h"
#include "store/database.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QStringLiteral("kq.mdb")));
    PunchGenOptions o;
    o.employees = 500;
    o.days = 31;
    o.firstDay = DateTime::fromParts(2010, 12, 1);
    const qint64 n = insertPunches(*db, o);
    // Status words as an analysis leaves them, spread by row number; some rows left unanalysed.
    db->exec(QStringLiteral("update kqk set js = case id % 20 when 0 then 7 when 1 then 12 when 5 then 0 else 1 end, "
                            "bz = case id % 20 when 0 then '迟到' when 1 then '早退' when 2 then '未打卡' "
                            "when 3 then '重复打卡' when 4 then '\?\?\?' when 5 then null else '正常' end"));
    WorkCalendar::setDay(*db, QDate(2010, 12, 24), false);
    std::printf("punches: %lld\n", (long long)n);

    QElapsedTimer t;
    t.start();
    const MonthSheet sheet = MonthSheet::compute(*db, 2010, 12);
    std::printf("sheet: %zu rows x %d days in %.3f s (aim 0.2 s)\n", sheet.rows().size(), sheet.dayCount(),
                t.elapsed() / 1000.0);
    t.restart();
    const int pages = MonthSheetReport::writePdf(dir.filePath(QStringLiteral("m.pdf")), sheet);
    std::printf("PDF: %d pages in %.3f s (aim 2 s)\n", pages, t.elapsed() / 1000.0);
    t.restart();
    exportMonthSheetXlsx(dir.filePath(QStringLiteral("m.xlsx")), sheet);
    std::printf("workbook: %.3f s (aim 1 s)\n", t.elapsed() / 1000.0);
    return 0;
}
