/*
 * Applies the numbered corrections to kqk rows. The single-row marks and the delete each write one
 * statement directly. The multi-row commands go through changeRows: it reads the rows in scope,
 * lets a lambda adjust a Marks copy of each one, writes back only the changed rows, and then
 * deletes every row whose shi is "del". cancelDay and cancelPerson open a Transaction around that
 * walk and the DayShifts removal that follows it.
 */
#include "review/corrections.h"
#include "review/statuslists.h"
#include "session/dayshifts.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "store/errors.h"

// One punch's marks as a multi-row command reads and changes them.
struct Corrections::Marks {
    qint64 id = 0;
    Value bz, js, shi;
    QString nyr;
    // Only set() raises this flag, so a row the lambda leaves untouched is never written back.
    bool changed = false;

    void set(Value& field, const Value& v)
    {
        field = v;
        changed = true;
    }
    // The reset of "&0", "&7" and "&9": each test reads the word as the step before left it.
    void reset()
    {
        using StatusLists::occursIn;
        if (occursIn(bz.toText(), StatusLists::Analysed)) {
            set(bz, Value(QString()));
            set(js, Value(0));
        }
        // For example, a bz in Missing but not in Analysed is cleared, js goes to 0 and shi
        // becomes "del", so changeRows deletes the row.
        if (occursIn(bz.toText(), StatusLists::Missing)) {
            set(bz, Value(QString()));
            set(js, Value(0));
            set(shi, Value(QStringLiteral("del")));
        }
        // A make-up word keeps its bz; only js goes back to 0.
        if (occursIn(bz.toText(), StatusLists::Makeup)) set(js, Value(0));
    }
};

template <class Change> void Corrections::changeRows(const CorrectionTarget& t, Scope scope, Change change)
{
    Transaction tx(m_db);
    const QueryResult r =
        scope == Scope::Row
            ? m_db.query(QStringLiteral("select id, bz, js, shi, nyr from kqk where id=:id"), {{":id", Value(t.row)}})
            : m_db.query(QStringLiteral("select id, bz, js, shi, nyr from kqk where ygbh=:ygbh"), {{":ygbh", t.ygbh}});
    for (const auto& v : r.rows) {
        Marks m{v[0].toInt(), v[1], v[2], v[3], v[4].toText()};
        // Day scope reads every row of the ygbh and keeps only those whose nyr text equals t.day
        // exactly; the same day written another way is skipped.
        if (scope == Scope::Day && m.nyr != t.day) continue;
        change(m);
        if (!m.changed) continue;
        // Prepared once for the walk: "&9" may change a whole year of punches.
        Statement& update = m_db.cached(QStringLiteral("update kqk set bz=:bz, js=:js, shi=:shi where id=:id"));
        update.bind({{":bz", m.bz}, {":js", m.js}, {":shi", m.shi}, {":id", Value(m.id)}});
        update.step();
    }
    // Runs after every scope, so it also removes any "del" rows outside this walk.
    m_db.exec(QStringLiteral("delete from kqk where shi='del'"));
    tx.commit();
}

void Corrections::cancelRow(const CorrectionTarget& t)
{
    changeRows(t, Scope::Row, [](Marks& m) { m.reset(); });
}

void Corrections::markRow(qint64 row, const QString& bz, bool handMarked)
{
    // A negative row means no row is chosen, and the command does nothing.
    if (row < 0) return;
    // Late and early set shi to '-1' and leave js alone; normal sets js to 1 and leaves shi alone.
    if (handMarked)
        m_db.exec(QStringLiteral("update kqk set bz=:bz, shi='-1' where id=:id"), {{":bz", bz}, {":id", Value(row)}});
    else
        m_db.exec(QStringLiteral("update kqk set bz=:bz, js=1 where id=:id"), {{":bz", bz}, {":id", Value(row)}});
}

void Corrections::markNormal(const CorrectionTarget& t) { markRow(t.row, QStringLiteral("正常"), false); }

void Corrections::markLate(const CorrectionTarget& t) { markRow(t.row, QStringLiteral("迟到"), true); }

void Corrections::markEarly(const CorrectionTarget& t) { markRow(t.row, QStringLiteral("早退"), true); }

void Corrections::deleteRow(const CorrectionTarget& t)
{
    if (t.row >= 0) m_db.exec(QStringLiteral("delete from kqk where id=:id"), {{":id", Value(t.row)}});
}

void Corrections::insertMissing(const CorrectionTarget& t)
{
    if (t.day.isEmpty()) throw CommandRefused(QStringLiteral("请先在打卡列表中点击要补“未打卡”的那一天。"));
    // The fixed time 08:08:08 is added to the day text. If the combined text does not parse, the
    // command is refused and nothing is inserted.
    const QString timeText = t.day + QStringLiteral(" 08:08:08");
    DateTime dksj;
    if (!DateTexts::tryParseDateTime(timeText, dksj))
        throw CommandRefused(QStringLiteral("“%1”不是有效的日期时间，未插入未打卡记录。").arg(timeText));
    m_db.exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,shi,bz,js,nyr) "
                             "values (:bm,:xm,:ygbh,:dksj,'-1','未打卡',1,:nyr)"),
              {{":bm", Value(t.bm)}, {":xm", Value(t.xm)}, {":ygbh", t.ygbh}, {":dksj", Value(dksj)},
               {":nyr", Value(t.day)}});
    // insertedRow() reports this id until the next successful insert; a refused insert leaves the
    // earlier value in place.
    m_inserted = m_db.lastInsertRowId();
}

DateTime Corrections::makeupDate(const QString& nyr)
{
    DateTime day;
    // Refuses with ConversionError rather than CommandRefused; the result keeps only the date
    // part.
    if (!DateTexts::tryParseDateTime(nyr, day)) throw ConversionError(QStringLiteral("“%1”不是有效的日期").arg(nyr));
    return day.datePart();
}

void Corrections::cancelDay(const CorrectionTarget& t)
{
    Transaction tx(m_db);
    changeRows(t, Scope::Day, [](Marks& m) {
        // Only rows whose js is not 0 are reset; rows with js 0 are left as they are.
        if (!m.js.equalsInt(0)) m.reset();
    });
    // The day's shift goes with its analysis.
    DateTime day;
    // A day text that parses neither way leaves the shifts alone, while the kqk rows are still
    // reset.
    if (DateTexts::tryParseDateOrIso(t.day.trimmed(), day))
        DayShifts::removeDay(m_db, t.ygbh.toText(), QDate(day.year(), day.month(), day.day()));
    tx.commit();
}

void Corrections::dayNormal(const CorrectionTarget& t)
{
    using StatusLists::occursIn;
    changeRows(t, Scope::Day, [](Marks& m) {
        const QString bz = m.bz.toText();
        // An analysed word or a blank bz becomes 正常 with js 1.
        if (occursIn(bz, StatusLists::Analysed) || bz.trimmed().isEmpty()) {
            m.set(m.bz, Value(QStringLiteral("正常")));
            m.set(m.js, Value(1));
        }
        // This test reads bz as just set, so a row rewritten to 正常 is checked again. Missing or
        // make-up rows get shi "del" and are deleted at the end of changeRows.
        if (occursIn(m.bz.toText(), StatusLists::MissingOrMakeup)) m.set(m.shi, Value(QStringLiteral("del")));
    });
}

void Corrections::cancelPerson(const CorrectionTarget& t)
{
    Transaction tx(m_db);
    changeRows(t, Scope::Person, [](Marks& m) { m.reset(); });
    DayShifts::removeEmployee(m_db, t.ygbh.toText());
    tx.commit();
}
