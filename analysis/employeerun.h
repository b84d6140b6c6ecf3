#pragma once
#include "analysis/daymodel.h"
#include <functional>
#include <optional>

class Database;
class ProgressPanel;

// How one employee's run ended besides the tables.
struct RunOutcome {
    bool stopped = false;
    std::optional<AnalysedDay> lastDay; // the last day it analysed
    int days = 0;                       // days analysed and written
};

// One employee's run on a connection: reads once, analyses day by day in
// memory, and writes in one transaction. A failing day is undone alone and
// the days before it are committed; a stop commits the finished days.
// keepGoing() is asked before each day; false stops the run there.
class EmployeeRun {
public:
    EmployeeRun(Database& db, ProgressPanel& panel, std::function<bool()> keepGoing)
        : m_db(db), m_panel(panel), m_keepGoing(std::move(keepGoing)) {}

    // Throws DatabaseError naming the day that failed; out is filled either way.
    void run(const QString& employee, const RunSettings& settings, const Value& postPassEmployee, RunOutcome& out);

private:
    std::vector<PlannedWrite> analyseDay(DayModel& model);
    void redoDays(DayModel& redo, int days, std::vector<PlannedWrite>& writes) const;
    void failDay(const std::shared_ptr<const RunInput>& input, int daysDone, bool writing);
    void flushLines(DayModel& model);
    void writeFinals(DayModel& model, bool touched);

    Database& m_db;
    ProgressPanel& m_panel;
    std::function<bool()> m_keepGoing;
    class RunWriter* m_writer = nullptr;
};
