/*
 * Builds and stores make-up punches and prepares the make-up window's data. The session-level
 * enter checks the session is idle and has an employee, takes the department from the punch list's
 * current row and the name and number from the employee list, saves pending edits, writes through
 * the database-level enter, appends the stored row and re-sorts the list. enterFromSlotSet
 * supplies the slot time from the slot set's current row. openingDay and orderSlotsByTime serve
 * the window's calendar and slot grid.
 */
#include "review/makeup.h"
#include "session/session.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include <algorithm>
#include <numeric>

namespace Makeup {

namespace {

void requireEmployee(Session& session)
{
    const DataSet& employees = session.employeeList();
    // A closed list and an open list with no current row are refused alike.
    if (!employees.isOpen() || employees.currentRow() < 0)
        throw CommandRefused(QStringLiteral("人员列表为空，无法补卡。"));
}

// "8:00" and "08:00:30" as minutes into the day; -1 when unreadable.
int minutesOf(const QString& time)
{
    // "8:00" gives 480, "08:00:30" also 480 since seconds are ignored, and "8" or empty text give
    // -1 because no minute part reads.
    const QStringList parts = time.trimmed().split(u':');
    bool okH = false, okM = false;
    const int h = parts.value(0).toInt(&okH), m = parts.value(1).toInt(&okM);
    return okH && okM ? h * 60 + m : -1;
}

} // namespace

std::optional<DateTime> openingDay(Session& session)
{
    DateTime day;
    // A highlight day that parses wins; otherwise the latest punch time in the list decides.
    if (DateTexts::tryParseDateOrIso(session.highlightDay(), day)) return day.datePart();
    const DataSet& punches = session.punchList();
    const int col = punches.isOpen() ? punches.fieldIndex(QStringLiteral("dksj")) : -1;
    std::optional<DateTime> latest;
    // The loop runs only when the list is open and has dksj; null times are skipped and only the
    // date part of the latest one is returned.
    for (int r = 0; col >= 0 && r < punches.recordCount(); ++r) {
        const Value v = punches.valueAt(r, col);
        if (v.isNull()) continue;
        const DateTime t = v.toDateTime();
        if (!latest || *latest < t) latest = t;
    }
    if (latest) return latest->datePart();
    return std::nullopt;
}

void orderSlotsByTime(Session& session)
{
    DataSet& slotRows = session.slotSet();
    // Nothing is reordered while an analysis runs, while the set is closed, or while it holds
    // unsaved changes.
    if (session.isAnalysing() || !slotRows.isOpen() || slotRows.hasPendingChanges()) return;
    const int time = slotRows.fieldIndex(QStringLiteral("dksj")), shift = slotRows.fieldIndex(QStringLiteral("bcm")),
              code = slotRows.fieldIndex(QStringLiteral("dkc"));
    // Without a time column nothing is done; missing shift or code columns read as empty text, so
    // they tie.
    if (time < 0) return;
    auto text = [&slotRows](int row, int col) { return col < 0 ? QString() : slotRows.valueAt(row, col).toText(); };
    std::vector<int> order(size_t(slotRows.recordCount()));
    std::iota(order.begin(), order.end(), 0);
    // Comparing minutes puts "8:00" (480) before "18:00" (1080), which plain text order would
    // reverse; unreadable times (-1) come first, and stable_sort keeps full ties in their present
    // order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ma = minutesOf(text(a, time)), mb = minutesOf(text(b, time));
        if (ma != mb) return ma < mb;
        if (text(a, shift) != text(b, shift)) return text(a, shift) < text(b, shift);
        return text(a, code) < text(b, code);
    });
    slotRows.reorder(order, QString());
}

void enterFromSlotSet(Session& session, const QString& dateLabel)
{
    session.requireIdle();
    requireEmployee(session);
    const DataSet& slotRows = session.slotSet();
    // The idle and employee checks come first, so their refusals take precedence over the missing
    // slot row.
    if (!slotRows.isOpen() || slotRows.currentRow() < 0)
        throw CommandRefused(QStringLiteral("请先选择一个班次的打卡时间。"));
    enter(session, dateLabel, slotRows.text(QStringLiteral("dksj")));
}

qint64 enter(Database& db, const MakeupPunch& punch)
{
    // A label D and slot "8:00" give "D 8:00:00"; the seconds are appended, so the slot is
    // expected as hours and minutes.
    const QString timeText = punch.dateLabel.trimmed() + u' ' + punch.slotTime.trimmed() + QStringLiteral(":00");
    DateTime dksj;
    if (!DateTexts::tryParseDateTime(timeText, dksj))
        throw CommandRefused(QStringLiteral("“%1”不是有效的日期时间，未补卡。").arg(timeText));
    // The row is stored with status 补卡 and js 0, so it counts as not analysed; nyr is the
    // formatted date part, matching the day lookups that go by nyr.
    db.exec(QStringLiteral("insert into kqk (xm,ygbh,bm,dksj,bz,js,nyr) values (:xm,:ygbh,:bm,:dksj,'补卡',0,:nyr)"),
            {{":xm", Value(punch.xm)}, {":ygbh", Value(punch.ygbh)}, {":bm", Value(punch.bm)}, {":dksj", Value(dksj)},
             {":nyr", Value(DateTexts::formatDate(dksj.datePart()))}});
    // The id of the row just inserted.
    return db.lastInsertRowId();
}

QString departmentOf(Database& db, const QString& ygbh)
{
    // The earliest punch by time, ties broken by id; empty text when the number has no punches.
    const QueryResult r = db.query(QStringLiteral("select bm from kqk where ygbh=:ygbh order by dksj, id limit 1"),
                                   {{":ygbh", Value(ygbh)}});
    return r.rows.empty() ? QString() : r.rows[0][0].toText();
}

void enter(Session& session, const QString& dateLabel, const QString& slotTime)
{
    session.requireIdle();
    requireEmployee(session);
    DataSet& punches = session.punchList();
    const DataSet& employees = session.employeeList();
    // The list must be open before its bm field is read.
    punches.requireOpen("append");
    const MakeupPunch punch{punches.text(QStringLiteral("bm")), employees.text(QStringLiteral("xm")),
                            employees.text(QStringLiteral("ygbh")), dateLabel, slotTime};
    // Pending edits are saved before the new row is appended and the list moves.
    punches.post();
    // If the database-level enter refuses, it throws before anything is appended.
    punches.appendStored(enter(session.db(), punch));
    // The new row takes its place among the others, staying the current one.
    const QString order = punches.sortSpec().trimmed();
    // The list's own sort order is kept; with none, it is sorted by dksj ascending.
    punches.sort(order.isEmpty() ? QStringLiteral("dksj ASC") : order);
}

} // namespace Makeup
