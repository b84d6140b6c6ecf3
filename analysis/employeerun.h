#pragma once
#include "analysis/daymodel.h"
#include <functional>

class Database;
class ProgressPanel;

// What one employee's run leaves besides the tables: the context as the run
// left it, and the slot rows and switches for the settings window to show.
struct RunOutcome {
    bool stopped = false;
    bool slotsTouched = false; // a day got as far as eligibility
    AnalysisContext context;
    std::vector<SlotRow> slotRows;
    std::vector<int> slotOrder;
    std::vector<SwitchRow> switches;
};

// One employee to analyse: the number, the punch list's employee whose
// leftovers the run marks, and the employee list's row it came from.
struct RunJob {
    QString employee;
    Value postPassEmployee;
    int listRow = -1;
};

// One employee's run on a connection: reads once, analyses day by day in
// memory, and writes in one transaction. A failing day is undone alone and
// the days before it are committed; a stop commits the finished days. keepGoing() is asked when the run starts and after each
// day's shift choice; false stops the run there.
class EmployeeRun {
public:
    EmployeeRun(Database& db, ProgressPanel& panel, std::function<bool()> keepGoing)
        : m_db(db), m_panel(panel), m_keepGoing(std::move(keepGoing)) {}

    // Throws DatabaseError naming the day that failed; out is filled either way.
    void run(const QString& employee, const AnalysisContext& context, const Value& postPassEmployee, RunOutcome& out);

private:
    std::vector<PlannedWrite> analyseDay(DayModel& model, bool& stopped);
    void redoDays(DayModel& redo, int days, std::vector<PlannedWrite>& writes) const;
    void failDay(const std::shared_ptr<const RunInput>& input, DayModel& model, int daysDone, bool writing, RunOutcome& out);
    void flushLines(DayModel& model);
    void writeFinals(DayModel& model, bool touched);
    void fillOutcome(RunOutcome& out, DayModel& model, DayModel& finals, bool touched, bool stopped) const;

    Database& m_db;
    ProgressPanel& m_panel;
    std::function<bool()> m_keepGoing;
    class RunWriter* m_writer = nullptr;
};
