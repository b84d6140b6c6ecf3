#pragma once
#include "session/overtimesettings.h"
#include "store/datetime.h"
#include <QString>
#include <array>
#include <vector>

// One slot of a shift as dksjszk defines it: its code "n/m" and time of day.
struct ShiftSlot {
    QString code;
    int position = 0; // n of "n/m"
    qint64 seconds = 0;
};

// A shift's slots the way worked time reads them, made once a sheet: the
// slots the analysis walks, by position, and which of them pair up.
struct ShiftPlan {
    std::vector<ShiftSlot> walked;
    std::vector<std::pair<int, int>> pairs; // on-duty and off-duty slot, by index in walked
    int overnight = -1;                     // the "2/2" slot, which may fall on the next day
    bool endsOffDuty = false;               // overtime runs from the last slot
};
ShiftPlan planShift(std::vector<ShiftSlot> defined);

// One record of the day's window as the analysis left it.
struct WindowPunch {
    DateTime time;
    QString bz;
    qint64 js = 0;
};

// What one day adds to the month, each figure rounded as counted.
struct DayTime {
    qint64 workedMinutes = 0;   // 出勤工时
    qint64 workdayOvertime = 0; // 平时加班
    qint64 restDayOvertime = 0; // 休息日加班
};

// Worked time and overtime of one analysed day. Times count in whole minutes
// (seconds dropped). shift: the chosen shift's plan (null: none); punches:
// the window the day was analysed from, by time. Worked time on a workday:
// each on-duty/off-duty pair whose two slots got a real punch (a make-up
// punch at its slot time) counts from the later of the on-duty punch and its
// slot to the earlier of the off-duty punch and its slot. Workday overtime:
// from the last off-duty slot to the day's last punch. Rest-day overtime:
// from the first punch to the last. Overtime counts from the threshold,
// rounded down to the unit; a day off in the afternoon (or whole) has no
// workday overtime.
struct DayTimeInput {
    DateTime day;
    const ShiftPlan* shift = nullptr;
    const WindowPunch* punches = nullptr;
    size_t punchCount = 0;
    bool restDay = false;
    bool afternoonOff = false;
};
DayTime computeDayTime(const DayTimeInput& in, const OvertimeSettings& settings);

// "8:00", "8:00:30": seconds of the day, or -1.
qint64 slotTimeSeconds(const QString& text);
