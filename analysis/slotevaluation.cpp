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
    if (ctx.ChosenShift == QLatin1String("no")) markUnshiftedDay();
    else walkChosenShift();
    ctx.ProcessedDays += u';' % ctx.CurrentEmployeeNo % u' ' % ctx.CurrentDay;
}

void DayModel::markUnshiftedDay()
{
    ctx.WindowStart = DateTexts::parseDateTime(ctx.CurrentDay + QStringLiteral(" 0:0:01"));
    ctx.WindowEnd = DateTexts::parseDateTime(ctx.CurrentDay + QStringLiteral(" 23:59:59"));
    for (PunchRow& r : m_rows)
        if (r.time > ctx.WindowStart && r.time < ctx.WindowEnd && r.js.equalsInt(0)) {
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
    for (SlotRow& s : m_slots) s.cz = s.bcm == ctx.ChosenShift ? -1 : 0;
    prepareSlots();
    std::vector<int> walk;
    for (int i : m_order)
        if (m_slots[i].cz == -1) walk.push_back(i);
    stableSortFew(walk, [&](int a, int b) { return m_slotKinds[a].position < m_slotKinds[b].position; });
    const DateTime day = dayStart(ctx.CurrentDay);
    for (int i : walk) {
        SlotRow& s = m_slots[i];
        ctx.DayAnchor = day.addSeconds(slotSeconds(s));
        ctx.CurrentSlot = s.dkc;
        const QString& c = ctx.CurrentSlot;
        if (c == QLatin1String("1/4") || c == QLatin1String("1/2")) evaluateFirstOnDuty();
        else if (c == QLatin1String("3/4")) evaluateThirdOnDuty();
        else if (c == QLatin1String("1/1")) evaluateOnlySlot();
        else if (c == QLatin1String("2/4")) evaluateSecondOffDuty();
        else if (c == QLatin1String("4/4")) evaluateLastOffDuty();
        else if (c == QLatin1String("2/2")) evaluateOvernightOffDuty();
    }
}

void DayModel::evaluateFirstOnDuty()
{
    ctx.OnDutyTime = ctx.DayAnchor;
    evaluateSlot({4 * Hour, ctx.MissingMinutes * Minute, false, true}, ctx.DayAnchor);
}

void DayModel::evaluateThirdOnDuty()
{
    evaluateSlot({2 * Hour, ctx.MissingMinutes * Minute, false, true}, ctx.DayAnchor);
}

void DayModel::evaluateOnlySlot()
{
    ctx.OnDutyTime = ctx.DayAnchor;
    evaluateSlot({4 * Hour, ctx.MissingMinutes * Minute, false, true}, ctx.DayAnchor);
}

void DayModel::evaluateSecondOffDuty()
{
    evaluateSlot({ctx.MissingMinutes * Minute, 2 * Hour, false, false}, ctx.DayAnchor);
}

void DayModel::evaluateLastOffDuty()
{
    evaluateSlot({ctx.MissingMinutes * Minute, 4 * Hour, true, false}, ctx.DayAnchor);
}

void DayModel::evaluateOvernightOffDuty()
{
    const DateTime T = ctx.DayAnchor;
    ctx.OffDutyTime = T;
    // Less than three hours after the on-duty slot: the off-duty slot is the next day's.
    if (ctx.OnDutyTime.addHours(3) > T) ctx.DayAnchor = T.addDays(1);
    // A row it inserts belongs to the day of its slot time.
    evaluateSlot({ctx.MissingMinutes * Minute, 4 * Hour, true, false, true}, ctx.DayAnchor);
}

// Claims the slot's punch in the window around T, or inserts a "未打卡" row.
void DayModel::evaluateSlot(const Evaluation& e, DateTime T)
{
    ctx.WindowStart = T.addSeconds(-e.before);
    ctx.WindowEnd = T.addSeconds(e.after);
    const int found = findCandidate(ctx.WindowStart, ctx.WindowEnd, e.latest);
    if (found < 0) {
        PunchRow row;
        row.bm = ctx.CurrentDept;
        row.xm = ctx.CurrentName;
        row.ygbh = ctx.CurrentEmployeeNo;
        row.dksj = T;
        row.time = T;
        row.bz = QStringLiteral("未打卡");
        row.js = qint64(1);
        row.nyr = e.nyrOfSlotTime ? DateTexts::formatDate(T) : ctx.CurrentDay;
        insertRow(std::move(row));
        return;
    }
    PunchRow& r = m_rows[found];
    const QString bz = r.bz.toText();
    const DateTime p = r.time;
    qint64 js = 1;
    if (bz == QStringLiteral("补卡")) {
        // the word stays
    } else if (e.onDuty ? p <= T.addMinutes(ctx.GraceMinutes) : p >= T.addSeconds(-Minute)) {
        r.bz = QStringLiteral("正常");
    } else {
        r.bz = e.onDuty ? QStringLiteral("迟到") : QStringLiteral("早退");
        // Under a whole minute late still counts 1: with 0 the punch would stay a candidate.
        js = std::max<qint64>(1, wholeMinutesBetween(p, T));
    }
    r.js = js;
    planMark(r);
}
