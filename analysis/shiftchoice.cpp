#include "analysis/daymodel.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include <QCollator>
#include <algorithm>
#include <map>

namespace {

const QString OnDutyList = QStringLiteral("1/2;1/4;3/4;");
const QString OffDutyList = QStringLiteral("2/2;4/4;2/4");

// A plain substring search; an empty text is found nowhere.
bool occursIn(const QString& needle, const QString& hay) { return !needle.isEmpty() && hay.contains(needle); }

bool listed(const QString& code, const QString& list) { return !code.isEmpty() && list.contains(code); }

// Position n of a code "n/m"; codes without one go last.
int slotPosition(const QString& code)
{
    bool ok = false;
    const int n = code.section(u'/', 0, 0).toInt(&ok);
    return ok ? n : 1 << 30;
}

// "H:M" or "H:M:S", one or two digits a field.
bool readTimeOfDay(const QString& text, qint64& seconds)
{
    const QStringList parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3) return false;
    int f[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > 2) return false;
        for (QChar c : p)
            if (c < u'0' || c > u'9') return false;
        f[i] = p.toInt();
    }
    if (f[0] > 23 || f[1] > 59 || f[2] > 59) return false;
    seconds = f[0] * 3600 + f[1] * 60 + f[2];
    return true;
}

// Shift summary of the day: hits per slot, slots, average accumulated score.
struct ShiftSummary {
    QString bcm;
    bool bcmNull = false;
    qint64 hits = 0, slotCount = 0, scores = 0;
};

// a DESC, b DESC, c ASC, with a and c compared as exact fractions.
bool ranksBefore(const ShiftSummary& x, const ShiftSummary& y)
{
    const qint64 a1 = x.hits * y.slotCount, a2 = y.hits * x.slotCount;
    if (a1 != a2) return a1 > a2;
    if (x.slotCount != y.slotCount) return x.slotCount > y.slotCount;
    return x.scores * y.slotCount < y.scores * x.slotCount;
}

// a rounded to four decimal places is above 0.6.
bool aboveThreshold(const ShiftSummary& s)
{
    if (s.slotCount == 0) return false;
    const qint64 scaled = (s.hits * 20000 + s.slotCount) / (2 * s.slotCount);
    return scaled > 6000;
}

} // namespace

qint64 DayModel::slotSeconds(SlotRow& s)
{
    if (s.seconds < 0 && !readTimeOfDay(s.timeText, s.seconds)) {
        s.seconds = -1;
        throw ConversionError(QStringLiteral("班次“%1”打卡序“%2”的打卡时间“%3”不是有效的时间")
                                  .arg(s.bcm, s.dkc, s.timeText));
    }
    return s.seconds;
}

// Each shift's switch from its default and exception list; the slots of
// switched-off shifts are marked "X". The slot rows come in their stored order.
void DayModel::applyEligibility()
{
    m_order.clear();
    for (size_t i = 0; i < m_slots.size(); ++i) m_order.push_back(int(i));
    // The same department and name as the day before give the same switches.
    if (m_eligibleFor && m_eligibleFor->first == m_day.dept && m_eligibleFor->second == m_day.name) return;
    m_eligibleFor = std::make_pair(m_day.dept, m_day.name);
    const QString key = m_day.name.trimmed() + m_employee.trimmed();
    QString offList = QStringLiteral(";");
    for (SwitchRow& r : m_switches) {
        const bool exception = occursIn(m_day.dept, r.but) || occursIn(key, r.but);
        r.kg = r.mrk.isNull() ? Value() : Value(exception ? -r.mrk.toInt() : r.mrk.toInt());
        if (r.kg.equalsInt(-1)) offList += r.bcm + u';';
    }
    for (SlotRow& s : m_slots) s.x = offList.contains(u';' + s.bcm + u';') ? QStringLiteral("X") : QString();
}

// What a slot's shift name and code give, worked out once a run.
void DayModel::prepareSlots()
{
    if (m_bcmRank.size() == m_slots.size()) return;
    m_bcmRank = nameRanks();
    std::map<std::pair<bool, QString>, int> groups;
    for (const SlotRow& s : m_slots) {
        m_slotKinds.push_back({listed(s.dkc, OnDutyList) || s.dkc == QLatin1String("1/1"), listed(s.dkc, OffDutyList),
                               slotPosition(s.dkc)});
        groups[{!s.bcmNull, s.bcm}] = 0;
    }
    for (auto& [name, index] : groups) {
        index = int(m_groupNames.size());
        m_groupNames.push_back(name);
    }
    for (const SlotRow& s : m_slots) m_slotGroup.push_back(groups[{!s.bcmNull, s.bcm}]);
}

// Ranks of the shift names in the locale's collation, nulls lowest. Every
// employee's run has the same slot rows: the last ranks are kept.
std::vector<int> DayModel::nameRanks() const
{
    struct Ranked {
        QStringList names;
        std::vector<bool> nulls;
        QString locale;
        std::vector<int> rank;
    };
    thread_local std::optional<Ranked> last;
    Ranked now;
    for (const SlotRow& s : m_slots) {
        now.names << s.bcm;
        now.nulls.push_back(s.bcmNull);
    }
    now.locale = DateTexts::locale().name();
    if (last && last->names == now.names && last->nulls == now.nulls && last->locale == now.locale) return last->rank;
    std::vector<int>& rank = now.rank;
    rank.resize(m_slots.size());
    QCollator collator(DateTexts::locale());
    std::vector<int> byName(m_slots.size());
    for (size_t i = 0; i < byName.size(); ++i) byName[i] = int(i);
    auto less = [&](int a, int b) {
        if (m_slots[a].bcmNull != m_slots[b].bcmNull) return m_slots[a].bcmNull;
        return collator.compare(m_slots[a].bcm, m_slots[b].bcm) < 0;
    };
    std::stable_sort(byName.begin(), byName.end(), less);
    for (size_t i = 0; i < byName.size(); ++i)
        rank[byName[i]] = (i > 0 && !less(byName[i - 1], byName[i])) ? rank[byName[i - 1]] : int(i);
    last = std::move(now);
    return last->rank;
}

void DayModel::chooseShift()
{
    qint64 running = 0;
    for (SlotRow& s : m_slots) s.bz = s.cz = s.cz1 = 0;
    prepareSlots();
    const std::vector<int>& bcmRank = m_bcmRank;
    for (const PunchRow& p : m_window) {
        if (!p.ygbh.textEquals(m_employee)) continue;
        const DateTime punch = p.timed ? p.time : p.dksj.toDateTime();
        const QString nyr = p.nyr.toText();
        stableSortFew(m_order, [&](int a, int b) { return bcmRank[a] < bcmRank[b]; });
        const DateTime day = m_order.empty() ? DateTime() : dayStart(nyr);
        for (int i : m_order) {
            SlotRow& s = m_slots[i];
            const DateTime slotTime = day.addSeconds(slotSeconds(s));
            const qint64 minutes = wholeMinutesBetween(punch, slotTime);
            if (m_slotKinds[i].onDuty) running = slotTime >= punch ? minutes / 2 : minutes * 2;
            if (m_slotKinds[i].offDuty) running = slotTime <= punch ? minutes / 2 : minutes * 2;
            s.cz = running;
        }
        stableSortFew(m_order, [&](int a, int b) { return m_slots[a].cz < m_slots[b].cz; });
        if (m_order.empty()) throw ConversionError(QStringLiteral("没有设置任何班次，无法分析打卡"));
        const qint64 minimum = m_slots[m_order.front()].cz;
        for (SlotRow& s : m_slots)
            if (s.cz < minimum + 60 && s.x != QLatin1String("X")) {
                ++s.bz;
                s.cz1 += s.cz;
            }
    }

    // The largest-score query: groups in the engine's order of the names, then ranked.
    std::vector<ShiftSummary> summary(m_groupNames.size());
    for (size_t g = 0; g < summary.size(); ++g) {
        summary[g].bcmNull = !m_groupNames[g].first;
        summary[g].bcm = m_groupNames[g].second;
    }
    for (size_t i = 0; i < m_slots.size(); ++i) {
        ShiftSummary& g = summary[m_slotGroup[i]];
        g.hits += m_slots[i].bz;
        g.scores += m_slots[i].cz1;
        ++g.slotCount;
    }
    std::vector<int> ranked(summary.size());
    for (size_t g = 0; g < ranked.size(); ++g) ranked[g] = int(g);
    stableSortFew(ranked, [&](int a, int b) { return ranksBefore(summary[a], summary[b]); });
    m_chosenShift = !summary.empty() && aboveThreshold(summary[ranked.front()]) ? summary[ranked.front()].bcm
                                                                                : QStringLiteral("no");
    addLine(m_chosenShift);
}
