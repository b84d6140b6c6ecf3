#include "reports/workedtime.h"
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

const QString Missed = QStringLiteral("未打卡"), Makeup = QStringLiteral("补卡");

qint64 minuteOf(DateTime t) { return t.seconds() / 60; }

bool answersASlot(const WindowPunch& p)
{
    return p.bz == QStringLiteral("正常") || p.bz == QStringLiteral("迟到") || p.bz == QStringLiteral("早退") ||
           p.bz == Missed || (p.bz == Makeup && p.js != 0);
}

// The rows that answered shiftSlots, matched to the shiftSlots in order: the walk
// claims punches slot after slot, so both run the same way; a slot left out
// (half a day off) or a row the clerk added is skipped where that costs least.
std::vector<int> matchSlots(const std::vector<DateTime>& slotTimes, const std::vector<const WindowPunch*>& rows)
{
    const size_t n = rows.size(), m = slotTimes.size();
    constexpr qint64 Skip = 3 * DateTime::SecondsPerDay;
    // cost[i][j], flat: the least cost of the first i rows against the first j slots.
    std::vector<qint64> flat((n + 1) * (m + 1), 0);
    auto cost = [&](size_t i) { return flat.data() + i * (m + 1); };
    for (size_t i = 0; i <= n; ++i)
        for (size_t j = 0; j <= m; ++j) {
            if (i == 0 && j == 0) continue;
            qint64 best = std::numeric_limits<qint64>::max();
            if (i > 0 && j > 0)
                best = cost(i - 1)[j - 1] + std::abs(rows[i - 1]->time.seconds() - slotTimes[j - 1].seconds());
            if (i > 0) best = std::min(best, cost(i - 1)[j] + Skip);
            if (j > 0) best = std::min(best, cost(i)[j - 1] + Skip);
            cost(i)[j] = best;
        }
    std::vector<int> rowOfSlot(m, -1);
    for (size_t i = n, j = m; i > 0 && j > 0;) {
        const qint64 matched = cost(i - 1)[j - 1] + std::abs(rows[i - 1]->time.seconds() - slotTimes[j - 1].seconds());
        if (cost(i)[j] == matched) {
            rowOfSlot[j - 1] = int(i - 1);
            --i;
            --j;
        } else if (cost(i)[j] == cost(i - 1)[j] + Skip) --i;
        else --j;
    }
    return rowOfSlot;
}

} // namespace

qint64 slotTimeSeconds(const QString& text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3) return -1;
    qint64 s = 0;
    const int limits[] = {24, 60, 60};
    for (int i = 0; i < 3; ++i) {
        bool ok = true;
        const int v = i < parts.size() ? parts[i].toInt(&ok) : 0;
        if (!ok || v < 0 || v >= limits[i]) return -1;
        s = s * 60 + v;
    }
    return s;
}

ShiftPlan planShift(std::vector<ShiftSlot> defined)
{
    ShiftPlan plan;
    // The codes the analysis's walk evaluates; others it passes over.
    static const QStringList walkedCodes{QStringLiteral("1/1"), QStringLiteral("1/2"), QStringLiteral("2/2"),
                                         QStringLiteral("1/4"), QStringLiteral("2/4"), QStringLiteral("3/4"),
                                         QStringLiteral("4/4")};
    for (ShiftSlot& s : defined)
        if (walkedCodes.contains(s.code)) plan.walked.push_back(std::move(s));
    std::stable_sort(plan.walked.begin(), plan.walked.end(),
                     [](const ShiftSlot& a, const ShiftSlot& b) { return a.position < b.position; });
    auto index = [&](const char* code) {
        for (size_t k = 0; k < plan.walked.size(); ++k)
            if (plan.walked[k].code == QLatin1String(code)) return int(k);
        return -1;
    };
    for (const auto& [on, off] : {std::pair{"1/4", "2/4"}, {"3/4", "4/4"}, {"1/2", "2/2"}})
        if (index(on) >= 0 && index(off) >= 0) plan.pairs.emplace_back(index(on), index(off));
    plan.overnight = index("2/2");
    plan.endsOffDuty = !plan.walked.empty() && plan.walked.back().position % 2 == 0;
    return plan;
}

DayTime computeDayTime(const DayTimeInput& in, const OvertimeSettings& settings)
{
    DayTime out;
    const WindowPunch* first = nullptr;
    const WindowPunch* last = nullptr;
    for (size_t i = 0; i < in.punchCount; ++i)
        if (in.punches[i].bz != Missed) {
            if (!first) first = &in.punches[i];
            last = &in.punches[i];
        }
    if (in.restDay) {
        if (first && first != last) out.restDayOvertime = settings.counted(minuteOf(last->time) - minuteOf(first->time));
        return out;
    }
    if (!in.shift || in.shift->walked.empty()) return out;
    const ShiftPlan& plan = *in.shift;

    std::vector<DateTime> times;
    times.reserve(plan.walked.size());
    for (const ShiftSlot& s : plan.walked) times.push_back(in.day.addSeconds(s.seconds));
    // The night shift's off-duty slot, as the analysis has it: the next day's
    // when it comes less than three hours after the on-duty slot.
    if (plan.overnight > 0 && times[0].addHours(3) > times[size_t(plan.overnight)])
        times[size_t(plan.overnight)] = times[size_t(plan.overnight)].addDays(1);

    std::vector<const WindowPunch*> rows;
    rows.reserve(in.punchCount);
    for (size_t i = 0; i < in.punchCount; ++i)
        if (answersASlot(in.punches[i])) rows.push_back(&in.punches[i]);
    const std::vector<int> rowOf = matchSlots(times, rows);
    // A real punch at slot k: its minute, a make-up punch's at the slot time.
    auto punchMinute = [&](int k, qint64& minute) {
        if (rowOf[size_t(k)] < 0) return false;
        const WindowPunch& p = *rows[size_t(rowOf[size_t(k)])];
        if (p.bz == Missed) return false;
        minute = minuteOf(p.bz == Makeup ? times[size_t(k)] : p.time);
        return true;
    };
    for (const auto& [a, b] : plan.pairs) {
        qint64 arrived = 0, left = 0;
        if (!punchMinute(a, arrived) || !punchMinute(b, left)) continue;
        const qint64 start = std::max(arrived, minuteOf(times[size_t(a)]));
        const qint64 end = std::min(left, minuteOf(times[size_t(b)]));
        out.workedMinutes += std::max<qint64>(0, end - start);
    }

    // Overtime runs from the last slot when it is an off-duty one.
    if (!in.afternoonOff && plan.endsOffDuty && last)
        out.workdayOvertime = settings.counted(minuteOf(last->time) - minuteOf(times.back()));
    return out;
}
