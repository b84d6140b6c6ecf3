// The month of 500 employees with three shifts (one a night shift) analysed
// as `tallyvane-cli analyse --all` does it, beside the floor of one UPDATE of
// every punch; the window's "分析全部人员" on the same data, offscreen, and how
// soon a stop click ends it; one employee's month in a table of 1,000,000 rows.
#include "analysis/analysisengine.h"
#include "analysis/employeerun.h"
#include "app/mainwindow.h"
#include "app/appwindows.h"
#include "bench/punchgen.h"
#include "cli/panelscope.h"
#include "cli/stdoutpanel.h"
#include "store/datetexts.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QProcess>
#include <QToolButton>
#include <algorithm>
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

// What the run's design costs the engine alone: each employee's punches
// read by the same statement, each punch updated by its own statement, one
// commit an employee. The analysis adds its model and its writes' variety.
double designFloorSeconds(const QString& path, double& cpu)
{
    const double cpuStart = cpuSeconds();
    QElapsedTimer t;
    t.start();
    auto db = Database::open(path);
    std::vector<QString> employees;
    for (const auto& row : db->query(QStringLiteral("select ygbh from kqk group by bm,xm,ygbh")).rows)
        employees.push_back(row[0].toText());
    for (const QString& ygbh : employees) {
        Transaction tx(*db);
        Statement& read = db->cached(QStringLiteral(
            "select id, bm, xm, ygbh, dksj, bz, js, nyr, shi from kqk where ygbh=:bh order by dksj, id"));
        read.bind({{":bh", ygbh}});
        std::vector<qint64> ids;
        while (read.step()) ids.push_back(read.value(0).toInt());
        Statement& mark = db->cached(QStringLiteral("update or fail kqk set bz=?, js=? where id=?"));
        for (qint64 id : ids) {
            mark.restart();
            mark.bind(1, Value(QStringLiteral("正常")));
            mark.bind(2, Value(qint64(1)));
            mark.bind(3, Value(id));
            mark.step();
        }
        tx.commit();
    }
    cpu = cpuSeconds() - cpuStart;
    return seconds(t);
}

struct OneEmployeeFigures {
    double warmUp = 0, median = 0, least = 0, most = 0, cpuMedian = 0, runMedian = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each employee's month as `analyse YGBH` does it, after a warm-up run of
// another employee so that the figures compare the work and not the first
// reads of the file: the median of several employees, the spread, and the
// median of the run itself (the engine's run without finding the employee in
// the list and refreshing the punch grid), on a second copy.
OneEmployeeFigures analyseSeveral(const QString& path, const QString& runCopy, const QStringList& ygbhs)
{
    OneEmployeeFigures f;
    std::vector<double> wall, cpu, run;
    {
        Session s(path);
        s.openOnShow();
        AnalysisEngine engine(s);
        QElapsedTimer t;
        t.start();
        engine.analyseEmployee(ygbhs.front());
        f.warmUp = seconds(t);
        for (qsizetype i = 1; i < ygbhs.size(); ++i) {
            const double cpuStart = cpuSeconds();
            t.restart();
            engine.analyseEmployee(ygbhs[i]);
            wall.push_back(seconds(t));
            cpu.push_back(cpuSeconds() - cpuStart);
        }
    }
    auto db = Database::open(runCopy);
    ProgressPanel panel;
    EmployeeRun employeeRun(*db, panel, [] { return true; });
    const RunSettings settings = RunSettings::read(*db);
    for (qsizetype i = 0; i < ygbhs.size(); ++i) {
        RunOutcome out;
        QElapsedTimer t;
        t.start();
        employeeRun.run(ygbhs[i], settings, Value(ygbhs[i]), out);
        if (i > 0) run.push_back(seconds(t));
    }
    f.median = median(wall);
    f.least = *std::min_element(wall.begin(), wall.end());
    f.most = *std::max_element(wall.begin(), wall.end());
    f.cpuMedian = median(cpu);
    f.runMedian = median(run);
    return f;
}

// A whole tallyvane-cli process on a fresh copy, as a user times a command:
// the median of three runs.
double commandSeconds(QTemporaryDir& dir, const QString& month, const QStringList& command)
{
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/tallyvane-cli");
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        const QString copy = dir.filePath(QStringLiteral("command-%1.mdb").arg(i));
        QFile::remove(copy);
        QFile::copy(month, copy);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8")); // the month's nyr texts
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(cli, QStringList{QStringLiteral("--db"), copy} + command);
        p.waitForFinished(-1);
        runs.push_back(seconds(t));
        if (p.exitCode() != 0) std::printf("  (%s failed: %s)\n", qPrintable(command.join(u' ')), p.readAllStandardError().constData());
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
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
    const QString pristine = copyOf(dir, month, "pristine.mdb"); // for the commands, each on a fresh copy
    // A copy to profile the command line on, left behind.
    if (qEnvironmentVariableIsSet("TV_BENCH_KEEP")) return QFile::copy(month, qEnvironmentVariable("TV_BENCH_KEEP")) ? 0 : 1;
    const qint64 punches = Database::open(month)->scalar(QStringLiteral("select count(*) from kqk")).toInt();

    double opening = 0, cpuAll = 0, cpuFloor = 0, cpuDesign = 0;
    const QString designCopy = copyOf(dir, month, "design.mdb");
    const double all = analyseAllAsTheCommandLine(month, opening, cpuAll);
    const auto [floor, floorWithOpen] = floorSeconds(floorCopy, cpuFloor);
    const double design = designFloorSeconds(designCopy, cpuDesign);
    const double window = analyseAllInTheWindow(inWindow);
    std::printf("%d employees x 31 days, %lld punches, three shifts (one at night)\n", employees, (long long)punches);
    std::printf("  analyse --all: %.3f s (target <= 1.0 s), of which opening the file and the lists %.3f s\n", all, opening);
    std::printf("  floor (one UPDATE of every punch, one transaction): %.3f s; with opening the file %.3f s\n", floor,
                floorWithOpen);
    std::printf("  ratio: %.1fx the UPDATE (target <= 5x); %.1fx the UPDATE with opening\n", all / floor, all / floorWithOpen);
    std::printf("  the design's floor (opening, then an employee a transaction: one read, an UPDATE a punch, one commit):"
                " %.3f s; analyse --all is %.1fx that\n", design, all / design);
    std::printf("  processor time: analyse --all %.3f s, the floor with opening %.3f s (%.1fx), the design's floor %.3f s"
                " (%.1fx)\n", cpuAll, cpuFloor, cpuAll / cpuFloor, cpuDesign, cpuAll / cpuDesign);
    const double updateCommand = commandSeconds(dir, pristine, {QStringLiteral("sql"), QStringLiteral("update kqk set bz='正常', js=1")});
    const double analyseCommand = commandSeconds(dir, pristine, {QStringLiteral("analyse"), QStringLiteral("--all")});
    std::printf("  as commands, whole processes: analyse --all %.3f s, sql \"update kqk set bz='正常', js=1\" %.3f s: %.1fx\n",
                analyseCommand, updateCommand, analyseCommand / updateCommand);
    std::printf("  the window's 分析全部人员: %.3f s (%.2fx the command line, target within 1.5x)\n", window, window / all);
    std::printf("  a stop click half way: idle after %.1f ms\n", 1000 * stopLatency(toStop, all / 2));

    if (qEnvironmentVariableIsSet("TV_BENCH_EMPLOYEES")) return 0;
    // The same employees (numbers 1007 to 1016, the three shifts) in a table
    // of their own and among 12,300 employees.
    constexpr int measured = 10;
    const QString alone = makeDatabase(dir, "alone.mdb", measured, 7);
    const QString big = makeDatabase(dir, "big.mdb", 12300);
    const QString aloneRun = copyOf(dir, alone, "alone-run.mdb"), bigRun = copyOf(dir, big, "big-run.mdb");
    QStringList ygbhs;
    for (int i = 0; i < measured; ++i) ygbhs << QString::number(1000 + 7 + i);
    const OneEmployeeFigures a = analyseSeveral(alone, aloneRun, ygbhs);
    const OneEmployeeFigures b = analyseSeveral(big, bigRun, ygbhs);
    const long long rows = Database::open(big)->scalar(QStringLiteral("select count(*) from kqk")).toInt();
    std::printf("one employee's month, %d employees alone vs among 12,300 in a table of %lld rows\n", measured, rows);
    std::printf("  first run after opening: %.4f s vs %.4f s\n", a.warmUp, b.warmUp);
    std::printf("  the next %d, median: %.4f s vs %.4f s (%.2fx, target within 1.5x); spread %.4f-%.4f s vs %.4f-%.4f s\n",
                measured - 1, a.median, b.median, b.median / a.median, a.least, a.most, b.least, b.most);
    std::printf("  processor time, median: %.4f s vs %.4f s (%.2fx)\n", a.cpuMedian, b.cpuMedian, b.cpuMedian / a.cpuMedian);
    std::printf("  the run itself, without finding the employee in the list and refreshing the grid, median: %.4f s vs"
                " %.4f s (%.2fx)\n", a.runMedian, b.runMedian, b.runMedian / a.runMedian);
    return 0;
}
