#include "analysis/daymodel.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include <QStringBuilder>
#include <algorithm>

namespace {

constexpr qint64 Minute = 60, Hour = 3600;

} // namespace

void DayModel::markDay()
{
    if (m_chosenShift == QLatin1String("no")) markUnshiftedDay();
    else walkChosenShift();
    PlannedWrite shift;
    shift.dayShift = true;
    shift.row.ygbh = m_employee;
    shift.day = dayStart(m_day.day);
    if (m_chosenShift != QLatin1String("no")) shift.shift = m_chosenShift;
    shift.windowFrom = m_anchor.addHours(-1);
    shift.windowTo = m_anchor.addHours(16);
    m_writes.push_back(std::move(shift));
    m_processedDays += u';' % m_employee % u' ' % m_day.day;
}

void DayModel::markUnshiftedDay()
{
    const DateTime from = DateTexts::parseDateTime(m_day.day + QStringLiteral(" 0:0:01"));
    const DateTime to = DateTexts::parseDateTime(m_day.day + QStringLiteral(" 23:59:59"));
    for (PunchRow& r : m_rows)
        if (r.time > from && r.time < to && r.js.equalsInt(0)) {
            r.bz = QStringLiteral("???");
            r.js = qint64(1);
            planMark(r);
        }
}

// The chosen shift's slots are marked cz -1 (others 0) and evaluated by their
// position n of "n/m", so that an on-duty slot always precedes its off-duty
// slot and the overnight rule of "2/2" compares with the same shift's start.
void DayModel::walkChosenShift()
{
    for (SlotRow& s : m_slots) s.cz = s.bcm == m_chosenShift ? -1 : 0;
    prepareSlots();
    std::vector<int> walk;
    for (int i : m_order)
        if (m_slots[i].cz == -1) walk.push_back(i);
    stableSortFew(walk, [&](int a, int b) { return m_slotKinds[a].position < m_slotKinds[b].position; });
    const DateTime day = dayStart(m_day.day);
    // A half day of leave: the first half of the slots (上午) or the rest
    // (下午; the middle one of an odd count) answer no punch and miss none.
    size_t skipFrom = walk.size(), skipTo = walk.size();
    for (const auto& [offDay, half] : m_input->halfDaysOff)
        if (offDay == day) {
            skipFrom = half == LeaveHalf::Am ? 0 : walk.size() / 2;
            skipTo = half == LeaveHalf::Am ? walk.size() / 2 : walk.size();
        }
    for (size_t k = 0; k < walk.size(); ++k) {
        SlotRow& s = m_slots[walk[k]];
        const DateTime T = day.addSeconds(slotSeconds(s));
        const QString& c = s.dkc;
        if (k >= skipFrom && k < skipTo) {
            // The overnight rule still measures from the shift's start.
            if (c == QLatin1String("1/4") || c == QLatin1String("1/2") || c == QLatin1String("1/1")) m_onDutyTime = T;
            continue;
        }
        if (c == QLatin1String("1/4") || c == QLatin1String("1/2")) evaluateFirstOnDuty(T);
        else if (c == QLatin1String("3/4")) evaluateThirdOnDuty(T);
        else if (c == QLatin1String("1/1")) evaluateOnlySlot(T);
        else if (c == QLatin1String("2/4")) evaluateSecondOffDuty(T);
        else if (c == QLatin1String("4/4")) evaluateLastOffDuty(T);
        else if (c == QLatin1String("2/2")) evaluateOvernightOffDuty(T);
    }
}

void DayModel::evaluateFirstOnDuty(DateTime T)
{
    m_onDutyTime = T;
    evaluateSlot({4 * Hour, m_settings.missingMinutes * Minute, false, true}, T);
}

void DayModel::evaluateThirdOnDuty(DateTime T)
{
    evaluateSlot({2 * Hour, m_settings.missingMinutes * Minute, false, true}, T);
}

void DayModel::evaluateOnlySlot(DateTime T)
{
    m_onDutyTime = T;
    evaluateSlot({4 * Hour, m_settings.missingMinutes * Minute, false, true}, T);
}

void DayModel::evaluateSecondOffDuty(DateTime T)
{
    evaluateSlot({m_settings.missingMinutes * Minute, 2 * Hour, false, false}, T);
}

void DayModel::evaluateLastOffDuty(DateTime T)
{
    evaluateSlot({m_settings.missingMinutes * Minute, 4 * Hour, true, false}, T);
}

void DayModel::evaluateOvernightOffDuty(DateTime T)
{
    // Less than three hours after the on-duty slot: the off-duty slot is the next day's.
    if (m_onDutyTime.addHours(3) > T) T = T.addDays(1);
    // A row it inserts belongs to the day of its slot time.
    evaluateSlot({m_settings.missingMinutes * Minute, 4 * Hour, true, false, true}, T);
}

// Claims the slot's punch in the window around T, or inserts a "未打卡" row.
void DayModel::evaluateSlot(const Evaluation& e, DateTime T)
{
    const int found = findCandidate(T.addSeconds(-e.before), T.addSeconds(e.after), e.latest);
    if (found < 0) {
        PunchRow row;
        row.bm = m_day.dept;
        row.xm = m_day.name;
        row.ygbh = m_employee;
        row.dksj = T;
        row.time = T;
        row.bz = QStringLiteral("未打卡");
        row.js = qint64(1);
        row.nyr = e.nyrOfSlotTime ? DateTexts::formatDate(T) : m_day.day;
        insertRow(std::move(row));
        return;
    }
    PunchRow& r = m_rows[found];
    const QString bz = r.bz.toText();
    const DateTime p = r.time;
    qint64 js = 1;
    if (bz == QStringLiteral("补卡")) {
        // the word stays
    } else if (e.onDuty ? p <= T.addMinutes(m_settings.graceMinutes) : p >= T.addSeconds(-Minute)) {
        r.bz = QStringLiteral("正常");
    } else {
        r.bz = e.onDuty ? QStringLiteral("迟到") : QStringLiteral("早退");
        // Under a whole minute late still counts 1: with 0 the punch would stay a candidate.
        js = std::max<qint64>(1, wholeMinutesBetween(p, T));
    }
    r.js = js;
    planMark(r);
}
