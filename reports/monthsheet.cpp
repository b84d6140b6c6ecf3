/*
 * Builds the monthly attendance sheet, with one row per department, name and number, one cell per
 * day carrying a mark, and per-row totals. compute reads punch records from a few days around the
 * month and files each under the day its nyr names. It then adds leave entries to workdays and
 * lets addDayTimes work out worked time and overtime from the analysed shifts. Finally it sorts
 * the rows and runs finishRow, which turns each day's records into a mark and totals. The other
 * helpers format totals, tooltips, a TSV dump, mark colours and the legend, while sheetDepartments
 * and latestPunchMonth feed the window's pickers.
 */
#include "reports/monthsheet.h"
#include "session/dayshifts.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/tsvwriter.h"
#include <QHash>
#include <QTextStream>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

// The bz words the analysis writes; addPunch compares each record's trimmed bz against them.
const QString Normal = QStringLiteral("正常"), Repeated = QStringLiteral("重复打卡"), Late = QStringLiteral("迟到"),
              Early = QStringLiteral("早退"), Missed = QStringLiteral("未打卡"), Makeup = QStringLiteral("补卡"),
              NoShift = QStringLiteral("???");

QString trimmedWord(const Value& v)
{
    // The analysis trims blanks, tabs and line ends alike.
    return v.toText().trimmed();
}

// What one day's records add up to.
struct DayFlags {
    // unanalysed is set by an empty bz, or by a makeup whose js is 0.
    bool late = false, early = false, missed = false, makeup = false, noShift = false, unanalysed = false;
};

// Only the first matching word sets a flag; Normal, Repeated or any other word sets nothing. A
// makeup with js 3 sets makeup, and one with js 0 sets unanalysed.
void addPunch(DayFlags& f, const MonthSheetPunch& p)
{
    if (p.bz == Late) f.late = true;
    else if (p.bz == Early) f.early = true;
    else if (p.bz == Missed) f.missed = true;
    else if (p.bz == Makeup) (p.js != 0 ? f.makeup : f.unanalysed) = true; // js 0: entered, not yet counted
    else if (p.bz == NoShift) f.noShift = true;
    else if (p.bz.isEmpty()) f.unanalysed = true;
}

// Marks follow a fixed order (late, early, missed, makeup, no shift, unanalysed), so late plus
// makeup gives "迟补". A day with no flag gives "√".
QString dayMark(const DayFlags& f)
{
    QString m;
    if (f.late) m += u'迟';
    if (f.early) m += u'早';
    if (f.missed) m += u'缺';
    if (f.makeup) m += u'补';
    if (f.noShift) m += u'?';
    if (f.unanalysed) m += u'·';
    return m.isEmpty() ? QStringLiteral("√") : m;
}

// The leave marks of a day, the morning's first.
QString leaveMarks(const MonthSheetCell& cell)
{
    // Two passes: whole-day and morning entries first, then afternoon ones, so an afternoon entry
    // listed first still comes second.
    QString m;
    for (const auto& l : cell.leave)
        if (l.half != LeaveHalf::Pm) m += LeaveTypes::mark(l.type);
    for (const auto& l : cell.leave)
        if (l.half == LeaveHalf::Pm) m += LeaveTypes::mark(l.type);
    return m;
}

void finishRow(MonthSheetRow& row, const MonthSheet& sheet, const QDate& today)
{
    for (int d = 0; d < int(row.days.size()); ++d) {
        MonthSheetCell& cell = row.days[d];
        // Halves of a day, 2 for a whole one.
        int leaveHalves = 0, workHalves = 0;
        for (const auto& l : cell.leave) {
            // A whole day counts 2 halves and a morning or afternoon 1; the leave total grows by
            // halves/2, so a half day adds 0.5.
            const int halves = l.half == LeaveHalf::All ? 2 : 1;
            leaveHalves += halves;
            // Leave that counts as work adds attendance only on a day without punches, where it is
            // capped at 2 halves, one day.
            if (LeaveTypes::countsAsWork(l.type)) workHalves += halves;
            row.totals[LeaveFirst + l.type] += halves / 2.0;
        }
        // A morning and an afternoon entry together make 2 halves, a whole day off.
        const bool wholeDayOff = leaveHalves >= 2;
        if (cell.punches.empty()) {
            row.totals[AttendanceDays] += std::min(workHalves, 2) / 2.0;
            // A day still to come is no absence.
            const bool past = !sheet.isRestDay(d) && sheet.date(d) <= today;
            if (wholeDayOff) cell.mark = leaveMarks(cell);
            else if (past) {
                cell.mark = leaveMarks(cell) + QStringLiteral("旷");
                // A past workday with no punches and only part-day leave adds 0.5 absent days;
                // with no leave it adds 1.
                row.totals[AbsentDays] += leaveHalves ? 0.5 : 1;
            } else cell.mark = leaveMarks(cell);
            continue;
        }
        std::sort(cell.punches.begin(), cell.punches.end(),
                  [](const MonthSheetPunch& a, const MonthSheetPunch& b) { return a.dksj < b.dksj; });
        DayFlags flags;
        for (const MonthSheetPunch& p : cell.punches) {
            addPunch(flags, p);
            // Counted makeups add up even on a whole day of leave; lateness and misses below do
            // not.
            if (p.bz == Makeup && p.js != 0) ++row.totals[MakeupPunches];
            if (wholeDayOff) continue; // nobody was due: nothing was late or missed
            if (p.bz == Late) { ++row.totals[LateCount]; row.totals[LateMinutes] += double(p.js); }
            else if (p.bz == Early) { ++row.totals[EarlyCount]; row.totals[EarlyMinutes] += double(p.js); }
            else if (p.bz == Missed) ++row.totals[MissedPunches];
        }
        // Any day with punches counts as one attendance day, rest days and leave days included.
        ++row.totals[AttendanceDays];
        if (flags.noShift) ++row.totals[NoShiftDays];
        cell.mark = wholeDayOff ? leaveMarks(cell) : leaveMarks(cell) + dayMark(flags);
    }
}

} // namespace

// Worked time and overtime of every analysed day, and of rest days worked
// but not analysed (their punches by date).
void MonthSheet::addDayTimes(MonthSheet& sheet, Database& db, const std::vector<DayShift>& dayShifts,
                             QHash<QString, std::vector<WindowPunch>>& punchesOf,
                             const QHash<QString, std::vector<size_t>>& rowsOfNumber)
{
    // Stored on the sheet; computeDayTime reads it for every day.
    sheet.m_overtime = OvertimeSettings::read(db);
    std::map<QString, ShiftPlan> shifts;
    // Shift slots and sorted punches are needed only when some day was analysed.
    if (!dayShifts.empty()) {
        std::map<QString, std::vector<ShiftSlot>> defined;
        // A dksjszk row is kept only when the part of dkc before '/' is an integer, for example 3
        // from "3/x", and dksj gives a time of 0 or more seconds.
        for (const auto& r : db.query(QStringLiteral("select bcm, dkc, dksj from dksjszk")).rows) {
            const QString code = r[1].toText().trimmed();
            const qint64 seconds = slotTimeSeconds(r[2].toText());
            bool ok = false;
            const int position = code.section(u'/', 0, 0).toInt(&ok);
            if (ok && seconds >= 0) defined[r[0].toText()].push_back({code, position, seconds});
        }
        for (auto& [name, list] : defined) shifts.emplace(name, planShift(std::move(list)));
        for (std::vector<WindowPunch>& punches : punchesOf)
            std::sort(punches.begin(), punches.end(), [](const WindowPunch& a, const WindowPunch& b) { return a.time < b.time; });
    }
    // Sets the day's time on the cell and adds its minutes to the row's three time totals.
    auto add = [](MonthSheetRow& row, int d, const DayTime& t) {
        row.days[size_t(d)].time = t;
        row.totals[WorkedMinutes] += double(t.workedMinutes);
        row.totals[WorkdayOvertime] += double(t.workdayOvertime);
        row.totals[RestDayOvertime] += double(t.restDayOvertime);
    };
    // The records come an employee at a time, mostly under one shift: the
    // lookups are kept from one day to the next.
    const QString* lastYgbh = nullptr;
    // These pointers are renewed only when the number or the shift changes from the previous day
    // shift.
    const std::vector<size_t>* rows = nullptr;
    const std::vector<WindowPunch>* punches = nullptr;
    const QString* lastShift = nullptr;
    const ShiftPlan* plan = nullptr;
    for (const DayShift& ds : dayShifts) {
        if (!lastYgbh || ds.ygbh != *lastYgbh) {
            lastYgbh = &ds.ygbh;
            const auto found = rowsOfNumber.constFind(ds.ygbh);
            rows = found == rowsOfNumber.constEnd() ? nullptr : &*found;
            // QHash's operator[] adds an empty list for a number without punches, so punches is
            // never null here.
            punches = &punchesOf[ds.ygbh];
        }
        // A number with no row on this sheet, such as one from another department, adds nothing.
        if (!rows) continue;
        if (!lastShift || ds.shift != *lastShift) {
            lastShift = &ds.shift;
            const auto found = shifts.find(ds.shift);
            // An empty shift name, or one with no slots in dksjszk, gives no plan.
            plan = ds.shift.isEmpty() || found == shifts.end() ? nullptr : &found->second;
        }
        const int d = int(sheet.m_first.daysTo(ds.day));
        DayTimeInput in;
        in.day = DateTime::fromParts(ds.day.year(), ds.day.month(), ds.day.day());
        in.restDay = sheet.isRestDay(d);
        in.shift = plan;
        const std::vector<WindowPunch>& all = *punches;
        // Picks the punches from windowFrom up to windowTo, exclusive, out of the number's punches
        // sorted by time.
        auto from = std::lower_bound(all.begin(), all.end(), ds.windowFrom,
                                     [](const WindowPunch& p, DateTime t) { return p.time < t; });
        auto to = from;
        bool analysed = false;
        // The window counts as analysed when any of its punches has a nonzero js.
        for (; to != all.end() && to->time < ds.windowTo; ++to) analysed = analysed || to->js != 0;
        if (!analysed) continue; // its analysis gone another way: nothing to count
        // No punches in the window gives a null pointer with count 0.
        in.punches = from == to ? nullptr : &*from;
        in.punchCount = size_t(to - from);
        // One number may have several rows (different bm or xm); each gets the same day time.
        for (size_t r : *rows) {
            MonthSheetRow& row = sheet.m_rows[r];
            MonthSheetCell& cell = row.days[size_t(d)];
            cell.analysed = true;
            cell.shift = ds.shift;
            // A day of leave has nothing to add in its covered half.
            int halves = 0;
            for (const auto& l : cell.leave) {
                halves += l.half == LeaveHalf::All ? 2 : 1;
                // Any entry other than a morning one marks the afternoon off.
                if (l.half != LeaveHalf::Am) in.afternoonOff = true;
            }
            // A whole day of leave adds no time, but the cell still shows as analysed with its
            // shift.
            if (halves >= 2) continue;
            add(row, d, computeDayTime(in, sheet.m_overtime));
        }
    }
    // Rest days that were not analysed but have at least two punches get times from their timed
    // punches, with no shift plan.
    for (MonthSheetRow& row : sheet.m_rows)
        for (int d = 0; d < int(row.days.size()); ++d) {
            MonthSheetCell& cell = row.days[size_t(d)];
            if (cell.analysed || !sheet.isRestDay(d) || cell.punches.size() < 2) continue;
            std::vector<WindowPunch> punches;
            for (const MonthSheetPunch& p : cell.punches)
                if (p.hasTime) punches.push_back({p.dksj, p.bz, p.js});
            std::sort(punches.begin(), punches.end(), [](const WindowPunch& a, const WindowPunch& b) { return a.time < b.time; });
            DayTimeInput in;
            in.restDay = true;
            in.punches = punches.data();
            in.punchCount = punches.size();
            add(row, d, computeDayTime(in, sheet.m_overtime));
        }
}

MonthSheet MonthSheet::compute(Database& db, int year, int month, const QString& department)
{
    MonthSheet sheet;
    // A month outside 1–12 or a bad year gives an invalid date, and the sheet is refused.
    sheet.m_first = QDate(year, month, 1);
    if (!sheet.m_first.isValid()) throw CommandRefused(QStringLiteral("无效的月份：%1-%2").arg(year).arg(month));
    sheet.m_year = year;
    sheet.m_month = month;
    sheet.m_department = department;
    sheet.m_calendar = WorkCalendar::load(db);
    const int days = sheet.dayCount();
    const QDate last = sheet.m_first.addDays(days - 1);

    // nyr may name a day other than dksj's (a night shift's missed punch is
    // dated by its shift); a few days either side hold every such record.
    const DateTime from = DateTime::fromParts(year, month, 1).addDays(-3);
    const DateTime to = DateTime::fromParts(year, month, 1).addDays(days + 3);
    QString sql = QStringLiteral("select bm,xm,ygbh,dksj,bz,js,nyr from kqk where ((dksj>=:a and dksj<:b) or dksj is null)");
    Params params{{":a", Value(from)}, {":b", Value(to)}};
    if (!department.isEmpty()) {
        sql += QStringLiteral(" and bm=:bm");
        params.append({":bm", department});
    }
    Statement st(db, sql);
    st.bind(params);

    // One cache entry per distinct nyr text, so each text is parsed only once.
    QHash<QString, int> dayOfNyr; // parsed once per distinct text; -1 outside the month
    std::map<std::tuple<QString, QString, QString>, size_t> rowOf;
    // The analysed days' shifts; with them, each number's punches by time,
    // whatever day they are dated, for the windows the days were analysed from.
    const std::vector<DayShift> dayShifts = DayShifts::between(db, sheet.m_first, last);
    QHash<QString, std::vector<WindowPunch>> punchesOf;
    // The list is looked up again only when the number changes.
    std::vector<WindowPunch>* lastPunches = nullptr; // records come mostly an employee at a time
    QString lastYgbh;
    while (st.step()) {
        // Each field read once: the same values feed the day's cell and the windows.
        const Value t = st.value(3);
        const QString ygbh = st.value(2).toText();
        MonthSheetPunch p;
        // A record without dksj can still fill a day cell, but it never enters the windows.
        p.hasTime = !t.isNull();
        if (p.hasTime) p.dksj = t.toDateTime();
        p.bz = trimmedWord(st.value(4));
        const Value js = st.value(5);
        // A js that is not a number counts as 0.
        p.js = js.isNumber() ? js.toInt() : 0;
        // Added before the nyr check, so punches dated outside the month still serve windows that
        // reach across its edges.
        if (!dayShifts.empty() && p.hasTime) {
            if (!lastPunches || ygbh != lastYgbh) {
                lastPunches = &punchesOf[ygbh];
                lastYgbh = ygbh;
            }
            lastPunches->push_back({p.dksj, p.bz, p.js});
        }
        const QString nyr = st.value(6).toText();
        auto it = dayOfNyr.find(nyr);
        if (it == dayOfNyr.end()) {
            DateTime d;
            int index = -1;
            // nyr is trimmed before parsing; an unparsable date or one outside the month gives -1,
            // and the record adds no cell.
            if (DateTexts::tryParseDateOrIso(nyr.trimmed(), d)) {
                const QDate qd(d.year(), d.month(), d.day());
                if (qd >= sheet.m_first && qd <= last) index = int(sheet.m_first.daysTo(qd));
            }
            it = dayOfNyr.insert(nyr, index);
        }
        if (*it < 0) continue;
        // Rows are keyed by bm, xm and ygbh, so one number under two names gets two rows.
        const auto key = std::make_tuple(st.value(0).toText(), st.value(1).toText(), ygbh);
        auto r = rowOf.find(key);
        if (r == rowOf.end()) {
            MonthSheetRow row{std::get<0>(key), std::get<1>(key), std::get<2>(key), std::vector<MonthSheetCell>(size_t(days)), {}};
            sheet.m_rows.push_back(std::move(row));
            r = rowOf.emplace(key, sheet.m_rows.size() - 1).first;
        }
        sheet.m_rows[r->second].days[size_t(*it)].punches.push_back(std::move(p));
    }
    // Leave on workdays, on every row of the employee's number; a number on
    // leave without records this month gets a row of its own.
    const std::vector<LeaveEntry> leave = LeaveBook::entries(db, sheet.m_first, last);
    QHash<QString, std::vector<size_t>> rowsOfNumber;
    // Row indices by number, used for leave now and for day times in addDayTimes.
    for (size_t r = 0; r < sheet.m_rows.size(); ++r) rowsOfNumber[sheet.m_rows[r].ygbh].push_back(r);
    for (const LeaveEntry& e : leave) {
        std::vector<size_t>& rows = rowsOfNumber[e.ygbh];
        // rows refers into rowsOfNumber, so a row added here also serves later entries and
        // addDayTimes. A number outside the chosen department is skipped.
        if (rows.empty()) {
            const auto [bm, xm] = LeaveBook::latestNames(db, e.ygbh);
            if (!department.isEmpty() && bm != department) continue;
            sheet.m_rows.push_back({bm, xm, e.ygbh, std::vector<MonthSheetCell>(size_t(days)), {}});
            rows.push_back(sheet.m_rows.size() - 1);
        }
        // Leave is clamped to the month, and rest days inside it record no leave.
        for (QDate d = std::max(e.from, sheet.m_first); d <= std::min(e.to, last); d = d.addDays(1)) {
            const int index = int(sheet.m_first.daysTo(d));
            if (sheet.isRestDay(index)) continue;
            for (size_t r : rows) sheet.m_rows[r].days[size_t(index)].leave.push_back({e.type, e.half, e.id});
        }
    }
    // Runs after leave is placed, since leave halves decide what time is added, and before
    // sorting, since rowsOfNumber holds indices in the unsorted order.
    addDayTimes(sheet, db, dayShifts, punchesOf, rowsOfNumber);
    // The employee list groups by bm, xm, ygbh: that is its order.
    std::sort(sheet.m_rows.begin(), sheet.m_rows.end(), [](const MonthSheetRow& a, const MonthSheetRow& b) {
        return std::tie(a.bm, a.xm, a.ygbh) < std::tie(b.bm, b.xm, b.ygbh);
    });
    const QDate today = QDate::currentDate();
    // Each row is finished against one today, so every row judges past days the same way.
    for (MonthSheetRow& row : sheet.m_rows) finishRow(row, sheet, today);
    return sheet;
}

QString MonthSheet::title() const
{
    // For example "考勤月报 2010年11月", followed by the department when one is set.
    QString t = QStringLiteral("考勤月报 %1年%2月").arg(m_year).arg(m_month);
    if (!m_department.isEmpty()) t += u' ' + m_department;
    return t;
}

QStringList MonthSheet::totalTitles()
{
    // toTsv pairs these titles, in order, with totals from 0 up to TotalCount.
    return {QStringLiteral("出勤天数"), QStringLiteral("迟到次数"), QStringLiteral("迟到分钟"),
            QStringLiteral("早退次数"), QStringLiteral("早退分钟"), QStringLiteral("未打卡"),
            QStringLiteral("补卡"), QStringLiteral("无班次天数"), QStringLiteral("缺勤天数"),
            LeaveTypes::name(0), LeaveTypes::name(1), LeaveTypes::name(2), LeaveTypes::name(3),
            LeaveTypes::name(4), LeaveTypes::name(5), LeaveTypes::name(6), LeaveTypes::name(7),
            LeaveTypes::name(8), QStringLiteral("出勤工时"), QStringLiteral("平时加班"), QStringLiteral("休息日加班")};
}

QString MonthSheet::totalText(int total, double value, int hourDecimals)
{
    // Hour totals are kept in minutes: 90 with 2 decimals gives "1.50". Other totals show whole
    // numbers as integers ("3") and fractions with one decimal ("2.5").
    if (inHours(total)) return QString::number(value / 60, 'f', hourDecimals);
    const qint64 whole = qint64(value);
    return double(whole) == value ? QString::number(whole) : QString::number(value, 'f', 1);
}

std::vector<int> MonthSheet::shownTotals() const
{
    std::vector<int> out;
    for (int t = 0; t < TotalCount; ++t) {
        // Totals before LeaveFirst and the hour totals are always shown; the remaining columns
        // appear only when some row has a nonzero value.
        bool shown = t < LeaveFirst || inHours(t);
        for (size_t r = 0; !shown && r < m_rows.size(); ++r) shown = m_rows[r].totals[size_t(t)] != 0;
        if (shown) out.push_back(t);
    }
    return out;
}

QString MonthSheet::cellTooltip(const MonthSheetCell& cell)
{
    QStringList lines;
    for (const MonthSheetPunch& p : cell.punches) {
        const QString time = p.hasTime ? DateTexts::formatDateTime(p.dksj) : QStringLiteral("（无时间）");
        const QString word = p.bz.isEmpty() ? QStringLiteral("（未分析）") : p.bz;
        lines << QStringLiteral("%1  %2  %3").arg(time, word).arg(p.js);
    }
    // Minutes as h:mm, so 125 gives "2:05".
    const auto hm = [](qint64 minutes) { return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0')); };
    QStringList day;
    if (cell.analysed) day << QStringLiteral("班次：%1").arg(cell.shift.isEmpty() ? QStringLiteral("无") : cell.shift);
    if (cell.time.workedMinutes) day << QStringLiteral("出勤工时 %1").arg(hm(cell.time.workedMinutes));
    if (cell.time.workdayOvertime) day << QStringLiteral("平时加班 %1").arg(hm(cell.time.workdayOvertime));
    if (cell.time.restDayOvertime) day << QStringLiteral("休息日加班 %1").arg(hm(cell.time.restDayOvertime));
    // The day's parts go on one line, joined by a full-width space.
    if (!day.isEmpty()) lines << day.join(QStringLiteral("　"));
    return lines.join(u'\n');
}

QString MonthSheet::toTsv() const
{
    QStringList header{QStringLiteral("bm"), QStringLiteral("xm"), QStringLiteral("ygbh")};
    for (int d = 1; d <= dayCount(); ++d) header << QString::number(d);
    header << totalTitles();
    QString out;
    QTextStream stream(&out);
    TsvWriter tsv(stream);
    tsv.writeRow(header);
    for (const MonthSheetRow& row : m_rows) {
        QStringList fields{row.bm, row.xm, row.ygbh};
        for (const MonthSheetCell& c : row.days) fields << c.mark;
        // Hour totals are written with 2 decimals.
        for (int t = 0; t < TotalCount; ++t) fields << totalText(t, row.totals[size_t(t)], 2);
        tsv.writeRow(fields);
    }
    stream.flush();
    return out;
}

unsigned MonthSheet::markRgb(const QString& mark)
{
    // The colour comes from the first character only, so "迟补" takes the colour of 迟. A mark
    // starting with any leave type's mark shares one colour, and anything else, such as "·", takes
    // the last one.
    if (mark.isEmpty()) return 0x000000;
    switch (mark.front().unicode()) {
    case u'√': return 0x2E7D32;
    case u'迟': return 0xE65100;
    case u'早': return 0xAD1457;
    case u'缺': return 0xC62828;
    case u'补': return 0x1565C0;
    case u'?': return 0x6A1B9A;
    case u'旷': return 0xB71C1C;
    default:
        for (int t = 0; t < LeaveTypes::Count; ++t)
            if (mark.front() == LeaveTypes::mark(t).front()) return 0x00695C;
        return 0x757575;
    }
}

std::vector<std::pair<QString, QString>> MonthSheet::legend()
{
    return {{QStringLiteral("√"), QStringLiteral("正常")},   {QStringLiteral("迟"), QStringLiteral("迟到")},
            {QStringLiteral("早"), QStringLiteral("早退")},   {QStringLiteral("缺"), QStringLiteral("未打卡")},
            {QStringLiteral("补"), QStringLiteral("补卡")},   {QStringLiteral("?"), QStringLiteral("无班次")},
            {QStringLiteral("·"), QStringLiteral("未分析")}, {QStringLiteral("旷"), QStringLiteral("工作日无记录")},
            {QStringLiteral("事病年调婚产丧差外"), QStringLiteral("请假、出差、外出")}};
}

QString MonthSheet::legendText()
{
    QStringList parts;
    for (const auto& [sign, meaning] : legend()) parts << sign + u' ' + meaning;
    // Rest days are shown on a grey background, which has no sign of its own.
    parts << QStringLiteral("灰底 休息日");
    return parts.join(QStringLiteral("　"));
}

QStringList sheetDepartments(Database& db)
{
    QStringList out;
    // Distinct non-empty departments, sorted by name.
    for (const auto& row : db.query(QStringLiteral("select distinct bm from kqk where bm is not null and bm<>'' order by bm")).rows)
        out << row[0].toText();
    return out;
}

QDate latestPunchMonth(Database& db)
{
    // A missed punch the analysis adds may be timed past its day; it is no punch.
    const Value v = db.scalar(QStringLiteral("select max(dksj) from kqk where ifnull(bz,'')<>:missed"), {{":missed", Missed}});
    // With no punch at all, the current month is used.
    if (v.isNull()) return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const DateTime d = v.toDateTime();
    return QDate(d.year(), d.month(), 1);
}
