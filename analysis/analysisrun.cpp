/*
 * Analyses each job's employee in turn through one EmployeeRun on db, filling result (reset first)
 * as it goes; a stop seen by an employee ends the loop after that employee.
 */
#include "analysis/analysisrun.h"

void AnalysisRun::run(Database& db, const std::vector<RunJob>& jobs, const RunSettings& settings, RunProgress& progress,
                      RunResult& result)
{
    result = {};
    EmployeeRun run(db, progress.panel(), [&progress] { return !progress.stopRequested(); });
    for (size_t i = 0; i < jobs.size(); ++i) {
        const RunJob& job = jobs[i];
        if (jobs.size() > 1) progress.employeeStarted(int(i) + 1, int(jobs.size()));
        result.lastRow = job.listRow;
        result.lastDay.reset();
        ++result.employees;
        RunOutcome out;
        try {
            run.run(job.employee, settings, job.postPassEmployee, out);
        } catch (...) {
            // The failed employee's days and last day are recorded before the error goes on up, so
            // the caller's result shows where the run ended.
            result.lastDay = out.lastDay;
            result.days += out.days;
            throw;
        }
        result.lastDay = out.lastDay;
        result.days += out.days;
        result.stopped = out.stopped;
        if (out.stopped) break;
    }
}
