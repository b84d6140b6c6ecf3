/*
 * Turns one run's planned writes into statements on kqk, dksjszk, bcmsz and kqkday, inside a
 * transaction the caller holds. apply inserts new punch rows and marks existing ones, and records
 * each new row's kqk rowid under the negative id the model gave it. Later marks and the day table
 * use that map to reach the stored row. Day shifts are only gathered by apply and are written
 * together by writeDayShifts. Slot and switch rows equal to what was read are not written.
 */
#include "analysis/runwriter.h"
#include "session/dayshifts.h"
#include "store/database.h"

// Ids that are not numbers, or are zero or above, are already stored ids and pass through. A
// negative id is looked up among this writer's inserts: if model id -3 was inserted as rowid 812,
// the result is 812. An id with no entry comes back unchanged.
Value RunWriter::storedId(const Value& id) const
{
    if (!id.isNumber() || id.toInt() >= 0) return id;
    auto it = m_inserted.find(id.toInt());
    return it == m_inserted.end() ? id : Value(it->second);
}

void RunWriter::apply(const std::vector<PlannedWrite>& writes)
{
    if (writes.empty()) return;
    Statement& ins = m_db.cached(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr) values (?,?,?,?,?,?,?)"));
    // "or fail": a one-row update needs no statement journal, whose every
    // page the cipher would encrypt; the run's transaction undoes a failure.
    Statement& mark = m_db.cached(QStringLiteral("update or fail kqk set bz=?, js=? where id=?"));
    // Writes run in list order, so a mark on a row inserted earlier in the list finds its rowid
    // through storedId.
    for (const PlannedWrite& w : writes) {
        const PunchRow& r = w.row;
        if (w.dayShift) {
            writeDayShift(w);
            continue;
        }
        if (w.insert) {
            const Value* fields[] = {&r.bm, &r.xm, &r.ygbh, &r.dksj, &r.bz, &r.js, &r.nyr};
            // Every parameter is bound again: no need to clear them.
            ins.restart();
            for (int i = 0; i < 7; ++i) ins.bind(i + 1, *fields[i]);
            ins.step();
            // This entry is what later marks and writeDayTable rely on; forgetInserted drops it
            // after a rollback.
            m_inserted[r.id.toInt()] = m_db.lastInsertRowId();
            continue;
        }
        mark.restart();
        mark.bind(1, r.bz);
        mark.bind(2, r.js);
        mark.bind(3, storedId(r.id));
        mark.step();
    }
}

void RunWriter::writeDayShift(const PlannedWrite& w)
{
    m_dayShifts.push_back({w.row.ygbh.toText(), QDate(w.day.year(), w.day.month(), w.day.day()), w.shift.toText(),
                           w.windowFrom, w.windowTo});
}

void RunWriter::writeDayShifts()
{
    if (m_dayShifts.empty()) return;
    // All gathered entries go under the first entry's number, so the list must hold one employee's
    // day shifts. Clearing it keeps a later call from putting them again.
    DayShifts::put(m_db, m_dayShifts.front().ygbh, m_dayShifts);
    m_dayShifts.clear();
}

void RunWriter::writeSlots(const std::vector<SlotRow>& slotRows)
{
    Statement& upd = m_db.cached(QStringLiteral("update dksjszk set x=?, bz=?, cz=?, cz1=? where _rowid_=?"));
    for (const SlotRow& s : slotRows) {
        const Value now[4] = {Value(s.x), Value(s.bz), Value(s.cz), Value(s.cz1)};
        // Compares the working values with the values as read.
        if (now[0] == s.stored[0] && now[1] == s.stored[1] && now[2] == s.stored[2] && now[3] == s.stored[3]) continue;
        upd.restart();
        for (int i = 0; i < 4; ++i) upd.bind(i + 1, now[i]);
        upd.bind(5, Value(s.rowid));
        upd.step();
    }
}

void RunWriter::writeSwitches(const std::vector<SwitchRow>& switches)
{
    Statement& upd = m_db.cached(QStringLiteral("update bcmsz set k_g=? where _rowid_=?"));
    for (const SwitchRow& r : switches) {
        if (r.kg == r.storedKg) continue;
        upd.restart();
        upd.bind(1, r.kg);
        upd.bind(2, Value(r.rowid));
        upd.step();
    }
}

void RunWriter::writeDayTable(const std::vector<PunchRow>& window)
{
    // The whole table is emptied, so kqkday holds only this window.
    m_db.cached(QStringLiteral("delete from kqkday")).step();
    Statement& ins = m_db.cached(QStringLiteral("insert into kqkday (id,bm,xm,ygbh,dksj,bz,js,nyr,shi) values (?,?,?,?,?,?,?,?,?)"));
    for (const PunchRow& r : window) {
        // Rows inserted by this run appear under their kqk id rather than the model's negative
        // one.
        const Value id = storedId(r.id);
        const Value* fields[] = {&id, &r.bm, &r.xm, &r.ygbh, &r.dksj, &r.bz, &r.js, &r.nyr, &r.shi};
        ins.restart();
        for (int i = 0; i < 9; ++i) ins.bind(i + 1, *fields[i]);
        ins.step();
    }
}

void RunWriter::markLeftoversOf(const Value& employee)
{
    // Rows still at js 0 whose bz is null or only spaces, tabs or line breaks get the repeat-punch
    // word and js 1.
    Statement& repeats = m_db.cached(QStringLiteral(
        "update kqk set bz='重复打卡', js=1 where ygbh=:dd and js=0 and trim(ifnull(bz,''),' '||char(9)||char(10)||char(13))=''"));
    repeats.bind({{":dd", employee}});
    repeats.step();
    // A bz of 补卡 keeps its word and only gets js 1. A null bz does not match here, because trim of
    // null is null; the first query has already handled those rows.
    Statement& makeUps = m_db.cached(QStringLiteral(
        "update kqk set js=1 where ygbh=:dd and js=0 and trim(bz,' '||char(9)||char(10)||char(13))='补卡'"));
    makeUps.bind({{":dd", employee}});
    makeUps.step();
}
