// The person-wide and day-wide corrections on one employee with a year of
// analysed punches, among 300 employees.
#include "session/session.h"
#include "bench/punchgen.h"
#include "review/punchlistcorrections.h"
#include "review/punchgrid.h"
#include "store/database.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Converts nanoseconds to seconds, so 1,500,000,000 ns gives 1.5.
double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kq.mdb"));
    PunchGenOptions o;
    o.employees = 300;
    o.days = 365;
    {
        auto db = Database::open(path);
        const qint64 n = insertPunches(*db, o);
        // Every generated punch starts as analysed and normal, so each correction below works from
        // the same starting status.
        db->exec(QStringLiteral("update kqk set bz='正常', js=1"));
        std::printf("generated %lld analysed punches\n", (long long)n);
    }
    Session s(path);
    // openLists runs before punchList is used, so the list is filled for the current employee.
    s.openLists();
    DataSet& list = s.punchList();
    std::printf("punches of the current employee: %d\n", list.recordCount());

    QElapsedTimer t;
    // Positions the list on its middle row; with 365 rows, integer division gives row 182.
    list.moveTo(list.recordCount() / 2);
    t.start();
    PunchGrid::cellClick(s);
    std::printf("cell click (refresh keeping row and order): %.3f s\n", seconds(t));

    t.restart();
    PunchListCorrections(s).dayNormal();
    std::printf("&8 one day: %.3f s\n", seconds(t));

    // The count is read again and the list put back on its middle row, so cancelDay starts from
    // the same kind of position as dayNormal.
    list.moveTo(list.recordCount() / 2);
    t.restart();
    PunchListCorrections(s).cancelDay();
    std::printf("&7 one day: %.3f s\n", seconds(t));

    t.restart();
    PunchListCorrections(s).cancelPerson();
    // The row count is taken after cancelPerson has run, so it shows the list as that call left
    // it.
    std::printf("&9 whole employee (%d rows): %.3f s\n", list.recordCount(), seconds(t));
    return 0;
}
