/*
 * Checks and writes leave entries in the leaveentry table and keeps analysed punch days in step
 * with half-day leave. add and remove each open one Transaction, handle their entries in order and
 * commit only after all succeed, so an exception from check or from a lookup leaves the
 * transaction uncommitted. For each half-day entry written or removed, cancelAnalysis cancels that
 * day's analysis through Corrections and adds a line to m_notes, which both calls clear first.
 */
#include "review/leaveregister.h"
#include "review/corrections.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include <QSet>

namespace {

// ISO text (yyyy-MM-dd) is the form stored in leaveentry and shown in messages.
QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

bool hasRecords(Database& db, const QString& ygbh)
{
    // A number is known when at least one row with it exists in kqk or kqkend; one hit in the
    // first table skips the second query.
    return !db.query(QStringLiteral("select 1 from kqk where ygbh=:y limit 1"), {{":y", ygbh}}).rows.empty() ||
           !db.query(QStringLiteral("select 1 from kqkend where ygbh=:y limit 1"), {{":y", ygbh}}).rows.empty();
}

// Two entries overlap when they share a day, except the two halves of one day.
bool overlaps(const LeaveEntry& a, const LeaveEntry& b)
{
    // Disjoint ranges never overlap, for example 3–5 against 6–8; on a shared day, morning and
    // afternoon halves pass, while a full day against either half is an overlap.
    if (a.from > b.to || b.from > a.to) return false;
    return a.half == LeaveHalf::All || b.half == LeaveHalf::All || a.half == b.half;
}

} // namespace

void LeaveRegister::check(const LeaveEntry& e)
{
    // Checks run in this order and the first failure throws, so an unknown type is reported before
    // a bad date.
    if (e.type < 0 || e.type >= LeaveTypes::Count)
        throw CommandRefused(QStringLiteral("未知的请假类型，应为：%1").arg(LeaveTypes::namesText()));
    if (!e.from.isValid() || !e.to.isValid()) throw CommandRefused(QStringLiteral("请假日期无效"));
    if (e.from > e.to)
        throw CommandRefused(QStringLiteral("开始日期 %1 晚于结束日期 %2").arg(iso(e.from), iso(e.to)));
    // A half-day entry must start and end on one day: a morning entry from the 3rd to the 4th is
    // refused.
    if (e.half != LeaveHalf::All && e.from != e.to)
        throw CommandRefused(QStringLiteral("半天（上午或下午）的请假只能是一天：%1 至 %2").arg(iso(e.from), iso(e.to)));
    if (e.ygbh.trimmed().isEmpty()) throw CommandRefused(QStringLiteral("请给出员工编号"));
    if (!hasRecords(m_db, e.ygbh))
        throw CommandRefused(QStringLiteral("考勤库和档案中都没有编号为 %1 的人员").arg(e.ygbh));
    // Only stored entries of the same number within the new range are compared; the first overlap
    // found is named by its id in the refusal.
    for (const LeaveEntry& other : LeaveBook::entries(m_db, e.from, e.to, e.ygbh))
        if (overlaps(e, other))
            throw CommandRefused(QStringLiteral("编号 %1 的请假 %2 至 %3 与已登记的第 %4 条（%5 %6 至 %7）重叠")
                                     .arg(e.ygbh, iso(e.from), iso(e.to))
                                     .arg(other.id)
                                     .arg(other.typeName(), iso(other.from), iso(other.to)));
}

// The day's records are found by the day their nyr names, as the corrections
// find them; any of them analysed (js not 0) means the day was analysed.
void LeaveRegister::cancelAnalysis(const LeaveEntry& e)
{
    // Full-day entries return here, so only half days cancel anything.
    if (e.half == LeaveHalf::All) return;
    const DateTime day = DateTime::fromParts(e.from.year(), e.from.month(), e.from.day());
    // The query reaches from two days before to three days after the day (08:00 on the 8th to
    // before 00:00 on the 13th for the 10th), plus rows with no time; each nyr is then parsed and
    // compared, so only that exact day is cancelled.
    const QueryResult r = m_db.query(
        QStringLiteral("select distinct nyr from kqk where ygbh=:y and js<>0 and "
                       "((dksj>=:a and dksj<:b) or dksj is null)"),
        {{":y", e.ygbh}, {":a", Value(day.addDays(-2))}, {":b", Value(day.addDays(3))}});
    QSet<QString> done;
    for (const auto& row : r.rows) {
        const QString nyr = row[0].toText();
        DateTime d;
        // A repeated nyr text or one that does not parse is skipped; the nyr is passed on as
        // stored so cancelDay finds the same spelling.
        if (done.contains(nyr) || !DateTexts::tryParseDateOrIso(nyr.trimmed(), d) || d.datePart() != day) continue;
        done.insert(nyr);
        CorrectionTarget t;
        t.ygbh = Value(e.ygbh);
        t.day = nyr;
        Corrections(m_db).cancelDay(t);
    }
    // At most one note per entry, and only when a day was cancelled.
    if (!done.isEmpty())
        m_notes << QStringLiteral("已取消编号 %1 在 %2 的分析，请重新分析。").arg(e.ygbh, iso(e.from));
}

std::vector<LeaveEntry> LeaveRegister::add(const std::vector<LeaveEntry>& entries)
{
    m_notes.clear();
    std::vector<LeaveEntry> written;
    Transaction tx(m_db);
    LeaveBook::ensureTable(m_db);
    // e is a copy, so the trimmed number is used for both the check and the insert without
    // touching the caller's entries.
    for (LeaveEntry e : entries) {
        e.ygbh = e.ygbh.trimmed();
        check(e);
        m_db.exec(QStringLiteral("insert into leaveentry (ygbh, type, day_from, day_to, half, note) "
                                 "values (:y, :t, :f, :to, :h, :n)"),
                  {{":y", e.ygbh}, {":t", e.typeName()}, {":f", iso(e.from)}, {":to", iso(e.to)},
                   {":h", LeaveBook::halfKey(e.half)}, {":n", e.note.isEmpty() ? Value() : Value(e.note)}});
        // The id is read straight after the insert, before cancelAnalysis can run further
        // statements.
        e.id = m_db.lastInsertRowId();
        cancelAnalysis(e);
        written.push_back(e);
    }
    tx.commit();
    return written;
}

std::vector<LeaveEntry> LeaveRegister::remove(const QList<qint64>& ids)
{
    m_notes.clear();
    std::vector<LeaveEntry> removed;
    Transaction tx(m_db);
    // An unknown id throws mid-loop; deletions made before it are then not committed.
    for (qint64 id : ids) {
        const std::optional<LeaveEntry> e = LeaveBook::find(m_db, id);
        if (!e) throw CommandRefused(QStringLiteral("没有第 %1 条请假记录").arg(id));
        m_db.exec(QStringLiteral("delete from leaveentry where id=:id"), {{":id", Value(id)}});
        // The removed entry goes through cancelAnalysis as well, so removing a half day also
        // cancels that day's analysis.
        cancelAnalysis(*e);
        removed.push_back(*e);
    }
    tx.commit();
    return removed;
}
