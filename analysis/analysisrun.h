#pragma once
#include "analysis/employeerun.h"
#include <vector>

class Database;
class ProgressPanel;

// One employee to analyse: the number, the punch list's employee whose
// leftovers the run marks, and the employee list's row it came from.
struct RunJob {
    QString employee;
    Value postPassEmployee;
    int listRow = -1;
};

// What a run reports as it goes, and where it hears of a stop. The window's
// worker passes it on to the GUI thread; the command line prints it.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    // The progress panel's lines.
    virtual ProgressPanel& panel() = 0;
    // Before each employee of a run of several.
    virtual void employeeStarted(int n, int total) = 0;
    // Asked before each day; true ends the run there, the finished days kept.
    virtual bool stopRequested() = 0;
};

// How a run ended.
struct RunResult {
    bool stopped = false;
    int lastRow = -1;                   // the employee list's row of the employee analysed last
    std::optional<AnalysedDay> lastDay; // that employee's last analysed day, if any
    int employees = 0;                  // employees started
    qint64 days = 0;                    // days analysed and written
};

namespace AnalysisRun {

// The run: each job's employee in turn on this connection, with the
// thresholds read when it started. The one path of every analysis, inline on
// the command line and on the window's worker thread. Throws DatabaseError
// naming the day that failed; result is filled either way.
void run(Database& db, const std::vector<RunJob>& jobs, const RunSettings& settings, RunProgress& progress,
         RunResult& result);

} // namespace AnalysisRun
