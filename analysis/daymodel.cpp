#include "analysis/daymodel.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include <QStringBuilder>
#include <algorithm>

namespace {

bool before(const PunchRow& a, const PunchRow& b)
{
    return a.time != b.time ? a.time < b.time : a.orderKey < b.orderKey;
}

// Rows the run inserts follow every stored row of the same time, in order.
constexpr qint64 InsertedOrder = qint64(1) << 62;

QString blankTrimmed(QString t)
{
    while (!t.isEmpty() && QStringLiteral(" \t\n\r").contains(t.front())) t.remove(0, 1);
    while (!t.isEmpty() && QStringLiteral(" \t\n\r").contains(t.back())) t.chop(1);
    return t;
}

} // namespace

DayModel::DayModel(RunInput input) : DayModel(std::make_shared<const RunInput>(std::move(input))) {}

DayModel::DayModel(std::shared_ptr<const RunInput> input)
    : m_input(std::move(input)), m_initial(m_input->punches), m_employee(m_input->employee),
      m_settings(m_input->settings), m_processedDays(QStringLiteral(";;")), m_slots(m_input->slotRows),
      m_switches(m_input->switches), m_postPassEmployee(m_input->postPassEmployee)
{
    m_rows.reserve(m_initial.size() + 64);
    for (const PunchRow& r : m_initial)
        if (r.timed) m_rows.push_back(r);
    // Read by dksj, so mostly in time order already.
    if (!std::is_sorted(m_rows.begin(), m_rows.end(), before)) std::stable_sort(m_rows.begin(), m_rows.end(), before);
    for (size_t i = 0; i < m_slots.size(); ++i) m_order.push_back(int(i));
}

// The processed days are searched as a text, as they always were ("1 2010/11/1" is
// found in "1 2010/11/12"); the punches of one day ask the same question
// until the day is marked, so the last answer is kept.
bool DayModel::dayProcessed()
{
    const ProcessedAnswer* a = m_processedAnswer ? &*m_processedAnswer : nullptr;
    if (a && a->days.isSharedWith(m_processedDays) && a->day == m_walkDay) return a->processed;
    const bool processed = m_processedDays.contains(QString(m_employee % u' ' % m_walkDay));
    m_processedAnswer = ProcessedAnswer{m_processedDays, m_walkDay, processed};
    return processed;
}

bool DayModel::findNextDay()
{
    while (m_next < m_initial.size()) {
        const PunchRow& r = m_initial[m_next++];
        if (!r.ygbh.textEquals(m_employee) || !r.js.equalsInt(0)) continue;
        const QString day = r.nyr.toText().trimmed();
        // Each punch of a day asks; the string stays shared while the day lasts.
        if (day != m_walkDay) m_walkDay = day;
        if (dayProcessed()) continue;
        m_day = {r.bm.toText().trimmed(), r.xm.toText().trimmed(), m_walkDay};
        m_anchor = r.timed ? r.time : r.dksj.toDateTime();
        addLine(QString());
        addLine(m_day.dept % u' ' % m_day.name % u' ' % m_day.day % QStringLiteral("  打卡信息分析......"));
        return true;
    }
    return false;
}

// Every punch of the employee strictly between an hour before the anchor and
// sixteen hours after it, whatever its mark, in time order.
void DayModel::buildDayWindow()
{
    const DateTime from = m_anchor.addHours(-1), to = m_anchor.addHours(16);
    m_window.clear();
    PunchRow probe;
    probe.time = from;
    probe.orderKey = std::numeric_limits<qint64>::max();
    for (auto it = std::upper_bound(m_rows.begin(), m_rows.end(), probe, before); it != m_rows.end() && it->time < to; ++it)
        m_window.push_back(*it);
    m_windowBuilt = true;
}

void DayModel::markLeftovers()
{
    if (!(Value(m_employee) == m_postPassEmployee)) return; // another employee's rows: the writer's
    auto mark = [this](PunchRow& r) {
        if (!r.js.equalsInt(0)) return;
        const QString bz = blankTrimmed(r.bz.toText());
        if (!bz.isEmpty() && bz != QStringLiteral("补卡")) return;
        if (bz.isEmpty()) r.bz = QStringLiteral("重复打卡");
        r.js = qint64(1);
        planMark(r);
    };
    for (PunchRow& r : m_rows) mark(r);
    for (const PunchRow& stored : m_initial)
        if (!stored.timed) {
            PunchRow r = stored;
            mark(r);
        }
}

// The candidate of a slot: an unanalysed punch strictly inside the window,
// the earliest, or the latest (the first stored among equal times).
int DayModel::findCandidate(DateTime from, DateTime to, bool latest) const
{
    PunchRow probe;
    probe.time = from;
    probe.orderKey = std::numeric_limits<qint64>::max();
    int pick = -1;
    for (auto it = std::upper_bound(m_rows.begin(), m_rows.end(), probe, before); it != m_rows.end() && it->time < to; ++it) {
        if (!it->js.equalsInt(0)) continue;
        const int i = int(it - m_rows.begin());
        if (!latest) return i;
        if (pick < 0 || it->time > m_rows[pick].time) pick = i;
    }
    return pick;
}

// An update needs the row's id and its new bz and js; its time tells it apart.
void DayModel::planMark(const PunchRow& r)
{
    PlannedWrite& w = m_writes.emplace_back();
    w.row.id = r.id;
    w.row.bz = r.bz;
    w.row.js = r.js;
    w.row.time = r.time;
    w.row.timed = r.timed;
    w.row.orderKey = r.orderKey;
}

void DayModel::insertRow(PunchRow row)
{
    row.id = Value(-(++m_insertedCount));
    row.orderKey = InsertedOrder + m_insertedCount;
    row.timed = true;
    m_writes.push_back({true, row});
    m_rows.insert(std::upper_bound(m_rows.begin(), m_rows.end(), row, before), std::move(row));
}

DateTime DayModel::dayStart(const QString& nyr)
{
    // The day asked last is asked most, often as the very same string.
    for (auto it = m_dayCache.rbegin(); it != m_dayCache.rend(); ++it)
        if (it->first.isSharedWith(nyr) || it->first == nyr) return it->second;
    DateTime day;
    if (!DateTexts::tryParseDateTime(nyr, day) || day.secondOfDay() != 0)
        throw ConversionError(QStringLiteral("日期“%1”不是有效的日期").arg(nyr));
    if (m_dayCache.size() > 8) m_dayCache.clear();
    m_dayCache.emplace_back(nyr, day);
    return day;
}
