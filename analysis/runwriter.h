#pragma once
#include "analysis/daymodel.h"
#include "session/dayshifts.h"
#include <map>

class Database;

// Applies one employee run's planned writes through prepared statements.
// The caller holds the transaction: one for the employee's whole run.
class RunWriter {
public:
    explicit RunWriter(Database& db) : m_db(db) {}

    void apply(const std::vector<PlannedWrite>& writes);
    // The working values of the slot rows and the switches, where they changed.
    void writeSlots(const std::vector<SlotRow>& slotRows);
    void writeSwitches(const std::vector<SwitchRow>& switches);
    // The day shifts gathered from the writes applied, in one go: a row a month.
    void writeDayShifts();
    // The day table holds the last analysed day's window.
    void writeDayTable(const std::vector<PunchRow>& window);
    // The leftover pass on another employee's rows than the run's own.
    void markLeftoversOf(const Value& employee);
    // After a rollback: the rows this writer inserted are gone again.
    void forgetInserted()
    {
        m_inserted.clear();
        m_dayShifts.clear();
    }

private:
    Value storedId(const Value& id) const;
    void writeDayShift(const PlannedWrite& w);

    Database& m_db;
    std::map<qint64, qint64> m_inserted; // the model's id of a new row -> its id in kqk
    std::vector<DayShift> m_dayShifts; // one employee's, until writeDayShifts
};
