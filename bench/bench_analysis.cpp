// The month of 500 employees with three shifts (one a night shift) analysed
// as `tallyvane-cli analyse --all` does it, beside the floor of one UPDATE of
// every punch; the window's "分析全部人员" on the same data, offscreen, and how
// soon a stop click ends it; one employee's month in a table of 1,000,000 rows.
#include "analysis/analysisengine.h"
#include "app/mainwindow.h"
#include "app/appwindows.h"
#include "bench/punchgen.h"
#include "cli/stdoutpanel.h"
#include "store/datetexts.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <ctime>

namespace {

double seconds(QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// This thread's processor time: on a machine shared with other work the
// wall-clock figures wander, this one much less.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

QString makeDatabase(QTemporaryDir& dir, const char* name, int employees, int offset = 0, int repeatPercent = 2)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    auto db = Database::open(path);
    insertBenchShifts(*db);
    PunchGenOptions o;
    o.employees = employees;
    o.employeeOffset = offset;
    o.repeatPercent = repeatPercent;
    insertPunches(*db, o);
    return path;
}

QString copyOf(QTemporaryDir& dir, const QString& path, const char* name)
{
    const QString to = dir.filePath(QString::fromLatin1(name));
    QFile::copy(path, to);
    return to;
}

// The UPDATE alone, and with the opening of the file that a command pays too.
std::pair<double, double> floorSeconds(const QString& path, double& cpu)
{
    const double cpuStart = cpuSeconds();
    QElapsedTimer t;
    t.start();
    auto db = Database::open(path);
    const double opened = seconds(t);
    t.restart();
    Transaction tx(*db);
    db->exec(QStringLiteral("update kqk set bz='正常', js=1"));
    tx.commit();
    const double update = seconds(t);
    cpu = cpuSeconds() - cpuStart;
    return {update, opened + update};
}

// As the command line does it, its lines going to a discarded stream; also
// the part before the first employee (opening the file, the lists).
double analyseAllAsTheCommandLine(const QString& path, double& opening, double& cpu)
{
    const double cpuStart = cpuSeconds();
    QFile sink(QStringLiteral("/dev/null"));
    sink.open(QIODevice::WriteOnly);
    QTextStream out(&sink);
    QElapsedTimer t;
    t.start();
    Session s(path);
    StdoutPanel panel(out);
    PanelScope scope(s, panel);
    s.openOnShow();
    opening = seconds(t);
    AnalysisEngine engine(s);
    engine.analyseAll();
    cpu = cpuSeconds() - cpuStart;
    return seconds(t);
}

QAction* analyseAllAction(MainWindow& w)
{
    for (QAction* a : w.employeeMenu()->actions())
        if (a->text() == QStringLiteral("分析全部人员")) return a;
    return nullptr;
}

// The window's run, from the menu click to the window idle again.
double analyseAllInTheWindow(const QString& path)
{
    Session session(path);
    MainWindow w(session);
    w.show();
    QElapsedTimer t;
    t.start();
    analyseAllAction(w)->trigger();
    w.engine().waitForIdle();
    return seconds(t);
}

// From the stop click to the window idle again, the run half done.
double stopLatency(const QString& path, double runFor)
{
    Session session(path);
    MainWindow w(session);
    w.show();
    analyseAllAction(w)->trigger();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < runFor * 1000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    t.restart();
    w.toolbarButton(2)->click();
    w.engine().waitForIdle();
    return seconds(t);
}

// The employee's month, timed after a warm-up run of a neighbour, so that
// both figures compare the work and not the first reads of the file.
std::pair<double, double> analyseOne(const QString& path, const QString& warmUp, const QString& ygbh)
{
    Session s(path);
    s.openOnShow();
    AnalysisEngine engine(s);
    QElapsedTimer t;
    t.start();
    engine.analyseEmployee(warmUp);
    const double cold = seconds(t);
    t.restart();
    engine.analyseEmployee(ygbh);
    return {cold, seconds(t)};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DateTexts::setLocale(QLocale(QStringLiteral("zh_CN")));
    QTemporaryDir dir;

    const int employees = qEnvironmentVariableIsSet("TV_BENCH_EMPLOYEES") ? qEnvironmentVariableIntValue("TV_BENCH_EMPLOYEES") : 500;
    // One punch in four punched twice: a month of at least 50,000 punches.
    const QString month = makeDatabase(dir, "month.mdb", employees, 0, 25);
    const QString inWindow = copyOf(dir, month, "window.mdb");
    const QString toStop = copyOf(dir, month, "stop.mdb");
    const QString floorCopy = copyOf(dir, month, "floor.mdb");
    // A copy to profile the command line on, left behind.
    if (qEnvironmentVariableIsSet("TV_BENCH_KEEP")) return QFile::copy(month, qEnvironmentVariable("TV_BENCH_KEEP")) ? 0 : 1;
    const qint64 punches = Database::open(month)->scalar(QStringLiteral("select count(*) from kqk")).toInt();

    double opening = 0, cpuAll = 0, cpuFloor = 0;
    const double all = analyseAllAsTheCommandLine(month, opening, cpuAll);
    const auto [floor, floorWithOpen] = floorSeconds(floorCopy, cpuFloor);
    const double window = analyseAllInTheWindow(inWindow);
    std::printf("%d employees x 31 days, %lld punches, three shifts (one at night)\n", employees, (long long)punches);
    std::printf("  analyse --all: %.3f s (target <= 1.0 s), of which opening the file and the lists %.3f s\n", all, opening);
    std::printf("  floor (one UPDATE of every punch, one transaction): %.3f s; with opening the file %.3f s\n", floor,
                floorWithOpen);
    std::printf("  ratio: %.1fx the UPDATE (target <= 5x); %.1fx the UPDATE with opening\n", all / floor, all / floorWithOpen);
    std::printf("  processor time: analyse --all %.3f s, the floor with opening %.3f s (%.1fx)\n", cpuAll, cpuFloor,
                cpuAll / cpuFloor);
    std::printf("  the window's 分析全部人员: %.3f s (%.2fx the command line, target within 1.5x)\n", window, window / all);
    std::printf("  a stop click half way: idle after %.1f ms\n", 1000 * stopLatency(toStop, all / 2));

    if (qEnvironmentVariableIsSet("TV_BENCH_EMPLOYEES")) return 0;
    const QString alone = makeDatabase(dir, "alone.mdb", 2, 7);
    const QString big = makeDatabase(dir, "big.mdb", 12300);
    const QString ygbh = QString::number(1000 + 7), neighbour = QString::number(1000 + 8);
    const auto [coldA, a] = analyseOne(alone, neighbour, ygbh);
    const auto [coldB, b] = analyseOne(big, neighbour, ygbh);
    const long long rows = Database::open(big)->scalar(QStringLiteral("select count(*) from kqk")).toInt();
    std::printf("one employee's month, two employees alone vs a table of %lld rows:\n", rows);
    std::printf("  first run after opening: %.4f s vs %.4f s (%.2fx)\n", coldA, coldB, coldB / coldA);
    std::printf("  next employee: %.4f s vs %.4f s (%.2fx, target within 1.5x)\n", a, b, b / a);
    return 0;
}
