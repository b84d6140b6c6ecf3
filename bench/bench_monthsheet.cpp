// The monthly sheet of 500 employees over 31 days: computed, as PDF and as a
// workbook. Aims: 0.2 s, 2 s and 1 s. Then computed again with every day's
// shift recorded, so that each day's worked time and overtime are computed,
// and with 2,000 leave entries besides: aims within 1.2 times the time
// without either.
#include "bench/punchgen.h"
#include "reports/monthsheet.h"
#include "reports/monthsheetreport.h"
#include "reports/monthsheetxlsx.h"
#include "reports/workcalendar.h"
#include "review/leaveregister.h"
#include "session/dayshifts.h"
#include "store/database.h"
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The median of five computations, in seconds.
double sheetSeconds(Database& db)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const MonthSheet s = MonthSheet::compute(db, 2010, 12);
        runs.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

} // namespace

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

    const double without = sheetSeconds(*db);
    // Every employee-day analysed, as a run records it: the shift and its window.
    insertBenchShifts(*db);
    const QString shift = db->scalar(QStringLiteral("select bcm from dksjszk order by id limit 1")).toText();
    QElapsedTimer put;
    put.start();
    {
        Transaction tx(*db);
        for (const auto& row : db->query(QStringLiteral("select distinct ygbh from kqk")).rows) {
            std::vector<DayShift> days;
            for (int d = 1; d <= 31; ++d) {
                const DateTime start = DateTime::fromParts(2010, 12, d);
                days.push_back({row[0].toText(), QDate(2010, 12, d), shift, start.addHours(6), start.addHours(23)});
            }
            DayShifts::put(*db, row[0].toText(), days);
        }
        tx.commit();
    }
    // A copy to profile the sheet on, left behind.
    if (qEnvironmentVariableIsSet("TV_BENCH_KEEP")) {
        db.reset();
        return QFile::copy(dir.filePath(QStringLiteral("kq.mdb")), qEnvironmentVariable("TV_BENCH_KEEP")) ? 0 : 1;
    }
    const double withHours = sheetSeconds(*db);
    std::printf("sheet, median of 5: %.3f s without recorded shifts, %.3f s with every day's (%.2f times, aim 1.2)\n",
                without, withHours, withHours / without);
    // Four entries a person: a whole day, three days over a weekend, a morning, an afternoon.
    std::vector<LeaveEntry> entries;
    int k = 0;
    for (const auto& row : db->query(QStringLiteral("select distinct ygbh from kqk order by ygbh")).rows) {
        const QString ygbh = row[0].toText();
        const int base = 1 + (k++ % 6);
        auto entry = [&](int type, int from, int to, LeaveHalf half) {
            LeaveEntry e;
            e.ygbh = ygbh;
            e.type = type % LeaveTypes::Count;
            e.from = QDate(2010, 12, from);
            e.to = QDate(2010, 12, to);
            e.half = half;
            entries.push_back(e);
        };
        entry(k, base, base, LeaveHalf::All);
        entry(k + 1, base + 9, base + 11, LeaveHalf::All);
        entry(k + 2, base + 16, base + 16, LeaveHalf::Am);
        entry(k + 3, base + 23, base + 23, LeaveHalf::Pm);
    }
    t.restart();
    LeaveRegister(*db).add(entries);
    std::printf("leave: %zu entries registered in %.3f s\n", entries.size(), t.elapsed() / 1000.0);
    const double with = sheetSeconds(*db);
    std::printf("sheet, median of 5: %.3f s with every day's shift and 2,000 leave entries: %.2f times the same "
                "without leave (aim 1.2)\n",
                with, with / withHours);
    return 0;
}
