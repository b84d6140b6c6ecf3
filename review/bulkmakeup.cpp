/*
 * Enters make-up punches for a batch of employee-days. slotTimes gathers the distinct times from
 * dksjszk in clock order. The Database overload of enter checks every cell and the slot time
 * first, then passes each cell to Makeup::enter inside one Transaction. The Session overload wraps
 * it: it refuses while a run is busy, opens the lists if needed, and afterwards reselects the
 * employee-list row and re-reads the punch list, whether the entry succeeded or threw.
 */
#include "review/bulkmakeup.h"
#include "session/session.h"
#include "store/database.h"
#include "review/makeup.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include <QTime>
#include <algorithm>

namespace BulkMakeup {

namespace {

// True only when kqk holds at least one row matching all three of bm, xm and ygbh; a row matching
// the ygbh alone does not count.
bool hasPunches(Database& db, const EmployeeDay& cell)
{
    return db.scalar(QStringLiteral("select count(*) from kqk where bm=:bm and xm=:xm and ygbh=:ygbh"),
                     {{":bm", Value(cell.bm)}, {":xm", Value(cell.xm)}, {":ygbh", Value(cell.ygbh)}})
               .toInt() > 0;
}

// Slot times are hours and minutes; the make-up adds the seconds.
QTime readTime(const QString& text)
{
    // The H:m format takes one- or two-digit hours and minutes, so "8:00" and "08:00" both read as
    // 08:00; text that does not match gives an invalid QTime.
    return QTime::fromString(text.trimmed(), QStringLiteral("H:m"));
}

} // namespace

QStringList slotTimes(Database& db)
{
    std::vector<std::pair<QTime, QString>> times;
    for (const auto& row : db.query(QStringLiteral("select distinct dksj from dksjszk where dksj is not null")).rows) {
        const QString text = row[0].toText().trimmed();
        const QTime t = readTime(text);
        // Texts that read as the same time, such as "8:00" and "08:00", are kept once with the
        // first text seen; unreadable texts are dropped.
        if (t.isValid() && std::none_of(times.begin(), times.end(), [&](const auto& p) { return p.first == t; }))
            times.emplace_back(t, text);
    }
    // Pairs sort on the QTime first, so the order is by clock time, not by text: "9:00" comes
    // before "10:00".
    std::sort(times.begin(), times.end());
    QStringList out;
    for (const auto& p : times) out << p.second;
    return out;
}

int enter(Database& db, const std::vector<EmployeeDay>& cells, const QString& slotTime)
{
    if (cells.empty()) throw CommandRefused(QStringLiteral("没有选择要补卡的日期。"));
    if (!readTime(slotTime).isValid()) throw CommandRefused(QStringLiteral("“%1”不是有效的打卡时间，未补卡。").arg(slotTime));
    // Every cell is checked before the transaction opens, so one bad cell refuses the whole batch
    // and nothing is entered.
    for (const EmployeeDay& c : cells) {
        if (!hasPunches(db, c)) throw CommandRefused(QStringLiteral("人员列表中没有 %1 %2（%3），未补卡。").arg(c.bm, c.xm, c.ygbh));
        if (!c.day.isValid()) throw CommandRefused(QStringLiteral("无效的日期，未补卡。"));
    }
    Transaction tx(db);
    for (const EmployeeDay& c : cells) {
        // The day becomes the same date text the make-up window uses. The department passed on
        // comes from Makeup::departmentOf for the ygbh, not from the cell's bm.
        const QString label = DateTexts::formatDate(DateTime::fromParts(c.day.year(), c.day.month(), c.day.day()));
        Makeup::enter(db, {Makeup::departmentOf(db, c.ygbh), c.xm, c.ygbh, label, slotTime});
    }
    // Commit is reached only after every Makeup::enter has returned; an exception from any of them
    // leaves tx uncommitted.
    tx.commit();
    return int(cells.size());
}

int enter(Session& session, const std::vector<EmployeeDay>& cells, const QString& slotTime)
{
    session.requireIdle();
    DataSet& employees = session.employeeList();
    if (!employees.isOpen()) session.openLists();
    // The selection is remembered by position, so after the lists change the same index is chosen
    // again if it still exists.
    const int selected = employees.currentRow();
    const auto reselect = [&] {
        if (selected >= 0 && selected < employees.recordCount()) employees.moveTo(selected);
        // The punch list may show rows the command entered or a rollback took back.
        session.refreshPunchList();
    };
    try {
        const int n = enter(session.db(), cells, slotTime);
        reselect();
        return n;
    } catch (...) {
        reselect();
        throw;
    }
}

} // namespace BulkMakeup
