#pragma once
#include "analysis/runinput.h"
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// A write the model plans: a status on an existing punch, or a new row.
struct PlannedWrite {
    bool insert = false;
    PunchRow row; // for an update: id, bz and js matter
    // Instead of a punch: the shift the day chose (null for none) and the
    // window its punches were taken from, for worked hours and overtime.
    bool dayShift = false;
    DateTime day; // its start
    Value shift;
    DateTime windowFrom, windowTo;
};

// A stable sort for the few slot indices of a day: an insertion sort, which
// needs no buffer where the library's stable sort would allocate one each call.
template <class Less>
void stableSortFew(std::vector<int>& v, Less less)
{
    for (size_t i = 1; i < v.size(); ++i) {
        const int x = v[i];
        size_t j = i;
        for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

// The day a run has in hand: the department and name of its first
// unanalysed punch, and its date string.
struct AnalysedDay {
    QString dept, name, day;
};

// One employee's analysis in memory, day by day, exactly as the tables would
// have it: the day walk, eligibility, the day window, shift choice, slot
// evaluation and the leftover pass. It reads no table and writes none; its
// planned writes are taken by the caller after each step. What it works
// with during a day (the anchor, the chosen shift, the slot walked) stays in it.
class DayModel {
public:
    explicit DayModel(RunInput input);
    // The rows as read are shared, not copied: a run that redoes its days
    // after a failure reads them again from the same input.
    explicit DayModel(std::shared_ptr<const RunInput> input);

    // The day walk: moves on to the next punch that opens a day; false after the last row.
    bool findNextDay();
    // Shift eligibility of the employee-day: switches and slot marks.
    void applyEligibility();
    // The punches around the anchor that take part in the day's matching.
    void buildDayWindow();
    // Scores the window's punches against every slot and chooses the day's shift.
    void chooseShift();
    // Marks the day against the chosen shift, or with "???" when there is none.
    void markDay();
    // Punches no slot claimed are repeats; a make-up punch no slot claimed still counts.
    void markLeftovers();

    std::vector<PlannedWrite> takeWrites() { return std::exchange(m_writes, {}); }
    QStringList takeLines() { return std::exchange(m_lines, {}); }

    // The day found last, for messages and for what the window shows after a run.
    const AnalysedDay& currentDay() const { return m_day; }
    const std::vector<SlotRow>& slotRows() const { return m_slots; }
    std::vector<SwitchRow>& switches() { return m_switches; }
    const std::vector<PunchRow>& dayWindow() const { return m_window; }
    bool hasDayWindow() const { return m_windowBuilt; }

private:
    struct Evaluation {
        qint64 before, after; // seconds around the slot time
        bool latest;          // the latest candidate instead of the earliest
        bool onDuty;
        bool nyrOfSlotTime = false; // an inserted row's nyr: the slot time's day, not the analysed day's
    };

    // The slot evaluators, by kind; T is the slot time on the analysed day.
    void evaluateFirstOnDuty(DateTime T);  // "1/4", "1/2"
    void evaluateThirdOnDuty(DateTime T);  // "3/4"
    void evaluateOnlySlot(DateTime T);     // "1/1"
    void evaluateSecondOffDuty(DateTime T); // "2/4"
    void evaluateLastOffDuty(DateTime T);  // "4/4"
    void evaluateOvernightOffDuty(DateTime T); // "2/2"

    void markUnshiftedDay();
    void walkChosenShift();
    void evaluateSlot(const Evaluation& e, DateTime T);
    void planMark(const PunchRow& r);
    bool dayProcessed();
    void prepareSlots();
    int findCandidate(DateTime from, DateTime to, bool latest) const;
    void insertRow(PunchRow row);
    void addLine(const QString& line) { m_lines << line; }
    qint64 slotSeconds(SlotRow& s);
    DateTime dayStart(const QString& nyr);
    std::vector<int> nameRanks() const;

    std::shared_ptr<const RunInput> m_input;
    const std::vector<PunchRow>& m_initial; // as read: the day walk's rows
    const QString m_employee;
    const RunSettings m_settings;
    QString m_walkDay;           // the date string of the row the walk is at
    AnalysedDay m_day;           // the day in hand, from its first unanalysed punch
    DateTime m_anchor;           // the day's first unanalysed punch
    QString m_chosenShift;       // the shift's name, or "no"
    DateTime m_onDutyTime;       // the last on-duty slot's time, for the overnight rule of "2/2"
    QString m_processedDays;     // ";;" and ";number day" for each day analysed
    size_t m_next = 0;
    std::vector<PunchRow> m_rows;    // current state, by time then rowid
    std::vector<SlotRow> m_slots;
    std::vector<int> m_order;        // matching's order of the slots, as indices into m_slots
    std::vector<int> m_bcmRank;      // each slot's shift name in collation order
    struct SlotKind { bool onDuty, offDuty; int position; };
    std::vector<SlotKind> m_slotKinds; // how each slot scores a punch; n of its "n/m"
    std::vector<int> m_slotGroup;      // each slot's shift among m_groupNames
    std::vector<std::pair<bool, QString>> m_groupNames; // the shifts in the engine's order of the names
    std::optional<std::pair<QString, QString>> m_eligibleFor; // department and name of the last eligibility
    std::vector<SwitchRow> m_switches;
    std::vector<PunchRow> m_window;
    bool m_windowBuilt = false;
    Value m_postPassEmployee;
    std::vector<PlannedWrite> m_writes;
    QStringList m_lines;
    qint64 m_insertedCount = 0;
    std::vector<std::pair<QString, DateTime>> m_dayCache;
    // The last answer of dayProcessed and what it was asked about.
    struct ProcessedAnswer {
        QString days, day;
        bool processed;
    };
    std::optional<ProcessedAnswer> m_processedAnswer;
};
