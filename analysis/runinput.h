#pragma once
#include "session/leave.h"
#include "session/runsettings.h"
#include "store/datetime.h"
#include <QString>
#include "store/value.h"
#include <vector>

// One punch record as the analysis sees it: the nine columns as stored, and
// its time read once. A row the run inserts has a negative id until written.
struct PunchRow {
    Value id, bm, xm, ygbh, dksj, bz, js, nyr, shi;
    DateTime time;
    bool timed = false;   // dksj holds a date-time
    qint64 orderKey = 0;  // position among rows of equal time: the rowid
};

// One slot row of dksjszk with its working values.
struct SlotRow {
    qint64 rowid = 0;
    QString bcm, dkc, timeText;
    bool bcmNull = false;
    QString x;
    qint64 bz = 0, cz = 0, cz1 = 0;
    Value stored[4];      // x, bz, cz, cz1 as read, so that only changes are written
    qint64 seconds = -1;  // time of day, read on first use
};

// One shift switch row of bcmsz.
struct SwitchRow {
    qint64 rowid = 0;
    Value kg, mrk;
    QString but, bcm;
    Value storedKg;
};

// Everything one employee's run reads, taken when the run begins.
struct RunInput {
    QString employee;               // the number whose days the run analyses
    std::vector<PunchRow> punches;  // the employee's rows, by dksj then rowid
    std::vector<SlotRow> slotRows;     // by rowid
    std::vector<SwitchRow> switches;
    RunSettings settings;
    Value postPassEmployee;         // the punch list's employee, whose leftovers the run marks
    // The employee's half days of leave: their slots are left out of the day's walk.
    std::vector<std::pair<DateTime, LeaveHalf>> halfDaysOff;
};
