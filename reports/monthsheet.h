#pragma once
#include "reports/workcalendar.h"
#include "reports/workedtime.h"
#include "session/leave.h"
#include "store/datetime.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

class Database;

// One punch as a sheet cell's tooltip lists it.
struct MonthSheetPunch {
    DateTime dksj;
    bool hasTime = false;
    QString bz;
    qint64 js = 0;
};

struct MonthSheetCell {
    QString mark; // "√", "迟缺", "·", "旷", "事", "事迟" or empty
    std::vector<MonthSheetPunch> punches;
    // The leave entries covering a workday: one, or the two halves of the day.
    struct Leave {
        int type;
        LeaveHalf half;
        qint64 id;
    };
    std::vector<Leave> leave;
    // The analysed day: its shift (empty for none) and what it adds up to.
    bool analysed = false;
    QString shift;
    DayTime time;
};

// The totals after the day columns, in the order of MonthSheet::totalTitles().
enum SheetTotal {
    AttendanceDays, LateCount, LateMinutes, EarlyCount, EarlyMinutes, MissedPunches, MakeupPunches, NoShiftDays,
    AbsentDays, LeaveFirst,
    // Minutes; shown in hours.
    WorkedMinutes = LeaveFirst + LeaveTypes::Count, WorkdayOvertime, RestDayOvertime, TotalCount
};

struct MonthSheetRow {
    QString bm, xm, ygbh;
    std::vector<MonthSheetCell> days; // day 1 at index 0
    // Counts, minutes and days; days may be halves (a half day of leave).
    std::array<double, TotalCount> totals{};
};

// The monthly attendance sheet "考勤月报": one row per employee with records or
// leave in the month (in the employee list's order bm, xm, ygbh), one mark per
// day and the month's totals. A record belongs to the day its nyr names.
// Leave counts on workdays only: a whole day shows its mark alone and is no
// absence; a half day shows its mark before the rest of the day's.
class MonthSheet {
public:
    // department empty: every department. Reads kqk, the work calendar and
    // qtszk on db; changes nothing.
    static MonthSheet compute(Database& db, int year, int month, const QString& department = QString());

    int year() const { return m_year; }
    int month() const { return m_month; }
    QString department() const { return m_department; }
    int dayCount() const { return m_first.daysInMonth(); }
    QDate date(int dayIndex) const { return m_first.addDays(dayIndex); }
    bool isRestDay(int dayIndex) const { return !m_calendar.isWorkday(date(dayIndex)); }
    const WorkCalendar& calendar() const { return m_calendar; }
    const std::vector<MonthSheetRow>& rows() const& { return m_rows; }
    // A sheet computed on the spot hands its rows over, so looping over them stays safe.
    std::vector<MonthSheetRow> rows() && { return std::move(m_rows); }

    // "考勤月报 2010年11月", with " 部门" when one is chosen.
    QString title() const;

    static QStringList totalTitles();
    // A total as the sheet prints it: "3", "0.5"; the time totals in hours
    // with that many decimals ("7.5").
    static QString totalText(int total, double value, int hourDecimals = 1);
    static bool inHours(int total) { return total >= WorkedMinutes; }
    // The totals a page shows: every one but the leave types nobody took.
    std::vector<int> shownTotals() const;
    // The text of a cell's tooltip: the day's punches with status and js.
    static QString cellTooltip(const MonthSheetCell& cell);
    const OvertimeSettings& overtime() const { return m_overtime; }
    // The TSV the command line prints: bm xm ygbh 1..N totals, then one line a row.
    QString toTsv() const;

    // The colour (0xRRGGBB) of a mark, by its first sign; rest days' shading.
    static unsigned markRgb(const QString& mark);
    static constexpr unsigned RestDayRgb = 0xE6E6E6;
    // Sign and meaning, as the legend under the grid and on paper reads.
    static std::vector<std::pair<QString, QString>> legend();
    static QString legendText();

private:
    static void addDayTimes(MonthSheet& sheet, Database& db, const std::vector<struct DayShift>& dayShifts,
                            QHash<QString, std::vector<WindowPunch>>& punchesOf,
                            const QHash<QString, std::vector<size_t>>& rowsOfNumber);

    int m_year = 0, m_month = 0;
    QDate m_first;
    QString m_department;
    WorkCalendar m_calendar;
    OvertimeSettings m_overtime;
    std::vector<MonthSheetRow> m_rows;
};

// The departments of kqk, sorted, for the department choice.
QStringList sheetDepartments(Database& db);
// The month of the latest punch (rows the analysis adds for missed punches
// aside); the current month when kqk has none.
QDate latestPunchMonth(Database& db);
