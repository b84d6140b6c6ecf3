/*
 * Carries out the shift commands on a database. A shift is its slot rows in dksjszk plus a switch
 * row in bcmsz, which holds the default switch mrk_g and the semicolon-bounded exception list
 * but_. Each command checks its input, opens a Transaction, checks existence inside it, writes,
 * commits and returns a printable line. ensureSwitchRow creates the bcmsz row when a shift has
 * none, giving it the span from the first to the last slot time.
 */
#include "settings/shiftcommands.h"
#include "settings/slotrules.h"
#include "store/database.h"
#include "store/errors.h"
#include <QRegularExpression>
#include <algorithm>

namespace {

// The analysis finds switched-off shifts by ";name;" in a list, and the
// exceptions by their text between semicolons: neither may hold one.
void checkName(const QString& name)
{
    if (name.trimmed().isEmpty()) throw CommandRefused(QStringLiteral("班次名不能为空。"));
    if (name.contains(u';')) throw CommandRefused(QStringLiteral("班次名“%1”不能含有“;”。").arg(name));
    // size() counts UTF-16 units, so a name of 50 Chinese characters passes and one of 51 is
    // refused.
    if (name.size() > 50) throw CommandRefused(QStringLiteral("班次名“%1”超过 50 个字符。").arg(name));
}

bool exists(Database& db, const QString& name)
{
    // A shift exists if it has either a slot row or a switch row, so a shift with only a bcmsz row
    // still counts.
    return db.scalar(QStringLiteral("select (select count(*) from dksjszk where bcm = :n) + "
                                    "(select count(*) from bcmsz where bcm = :n)"),
                     {{":n", name}})
               .toInt() > 0;
}

void requireShift(Database& db, const QString& name)
{
    if (!exists(db, name)) throw CommandRefused(QStringLiteral("没有班次“%1”。").arg(name));
}

// "8:00" as "08:00"; a text that is no slot time as it is.
QString shownTime(const QString& text)
{
    // Texts that fail SlotRules::isSlotTime come back untouched, so a stored bad value is shown as
    // it is.
    if (!SlotRules::isSlotTime(text)) return text;
    const QStringList parts = text.trimmed().split(u':');
    // Only the hour is padded; the minutes are kept exactly as written after the colon.
    return QStringLiteral("%1:%2").arg(parts[0].toInt(), 2, 10, QLatin1Char('0')).arg(parts[1]);
}

// Position n of a code n/m, for the slot order; codes that are none go last.
int position(const QString& code)
{
    bool ok = false;
    // This takes the text before the first slash: "3/4" gives 3, while "abc" or "/4" fail toInt
    // and get 1000, so they sort after every real position.
    const int n = code.section(u'/', 0, 0).toInt(&ok);
    return ok ? n : 1000;
}

QStringList slotsOf(Database& db, const QString& name)
{
    struct Slot {
        int pos;
        qint64 id;
        QString text;
    };
    std::vector<Slot> found;
    // Each entry becomes code=time; for example, dkc "2/4" with dksj "8:30" gives "2/4=08:30".
    for (const auto& row : db.query(QStringLiteral("select id, dkc, dksj from dksjszk where bcm = :n"), {{":n", name}}).rows)
        found.push_back({position(row[1].toText()), row[0].toInt(), row[1].toText() + u'=' + shownTime(row[2].toText())});
    // Ties on position fall back to row id, so two slots with the same number keep the order they
    // were inserted in.
    std::sort(found.begin(), found.end(), [](const Slot& a, const Slot& b) { return a.pos != b.pos ? a.pos < b.pos : a.id < b.id; });
    QStringList out;
    for (const Slot& s : found) out << s.text;
    return out;
}

// SkipEmptyParts drops the empty ends of ";a;b;", leaving a and b.
QStringList entriesOf(const QString& exceptions) { return exceptions.split(u';', Qt::SkipEmptyParts); }

// This is the inverse of entriesOf: {a, b} gives ";a;b;", and an empty list gives an empty text,
// like the empty but_ a new switch row starts with.
QString joined(const QStringList& entries) { return entries.isEmpty() ? QString() : u';' + entries.join(u';') + u';'; }

void checkEntry(const QString& entry)
{
    if (entry.trimmed().isEmpty()) throw CommandRefused(QStringLiteral("例外不能为空。"));
    if (entry.contains(u';'))
        throw CommandRefused(QStringLiteral("例外“%1”不能含有“;”：每次给出一个部门，或一个姓名加编号。").arg(entry));
}

QString exceptionsOf(Database& db, const QString& name)
{
    // When a shift has several switch rows, the newest by id is read.
    return db.scalar(QStringLiteral("select but_ from bcmsz where bcm = :n order by id desc limit 1"), {{":n", name}}).toText();
}

// The shift's switch row, made (switched on) when it has none.
void ensureSwitchRow(Database& db, const QString& name)
{
    // A shift that already has a switch row keeps its switch and exceptions untouched.
    if (db.scalar(QStringLiteral("select count(*) from bcmsz where bcm = :n"), {{":n", name}}).toInt() > 0) return;
    const QStringList times = slotsOf(db, name);
    // The span runs from the first to the last slot in slot order: 08:00, 12:00 and 18:00 give
    // "08:00-18:00"; a shift with no slots gets an empty span.
    const QString span = times.isEmpty() ? QString()
                                         : times.first().section(u'=', 1) + u'-' + times.last().section(u'=', 1);
    db.exec(QStringLiteral("insert into bcmsz (k_g, bcm, kd, mrk_g, but_) values (1, :n, :kd, 1, '')"),
            {{":n", name}, {":kd", span}});
}

} // namespace

namespace ShiftCommands {

std::vector<ShiftSummary> list(Database& db)
{
    // The query puts shifts that have slots first, ordered by their smallest dksjszk id. Shifts
    // with only a switch row follow, ordered by their smallest bcmsz id.
    std::vector<ShiftSummary> out;
    // In the order the shifts were first set up.
    const QueryResult names = db.query(QStringLiteral(
        "select bcm from (select bcm, min(id) as first, 0 as t from dksjszk group by bcm "
        "union all select bcm, min(id), 1 from bcmsz group by bcm) where bcm is not null "
        "group by bcm order by min(t), min(case when t = 0 then first end), min(first)"));
    for (const auto& row : names.rows) {
        ShiftSummary s;
        s.name = row[0].toText();
        const Value def = db.scalar(QStringLiteral("select mrk_g from bcmsz where bcm = :n order by id desc limit 1"),
                                    {{":n", s.name}});
        // Only "-1", after trimming, means off; a missing row (null) or any other value counts as
        // on.
        s.on = def.isNull() || def.toText().trimmed() != QLatin1String("-1");
        s.exceptions = exceptionsOf(db, s.name);
        s.slotList = slotsOf(db, s.name);
        out.push_back(std::move(s));
    }
    return out;
}

QString add(Database& db, const QString& name, const QStringList& times)
{
    checkName(name);
    // Every time is checked before the transaction opens, so a bad time is refused before the
    // database is touched.
    if (times.isEmpty()) throw CommandRefused(QStringLiteral("班次“%1”至少要有一个打卡时间。").arg(name));
    for (const QString& t : times) SlotRules::checkSlotTime(t);
    Transaction tx(db);
    if (exists(db, name)) throw CommandRefused(QStringLiteral("班次“%1”已存在。").arg(name));
    const int m = int(times.size());
    // The times are stored trimmed and numbered in the order given: three times give 1/3, 2/3 and
    // 3/3.
    for (int n = 1; n <= m; ++n)
        db.exec(QStringLiteral("insert into dksjszk (x, bcm, dkc, dksj, bz, cz, cz1) values ('', :n, :c, :t, 0, 0, 0)"),
                {{":n", name}, {":c", QStringLiteral("%1/%2").arg(n).arg(m)}, {":t", times[n - 1].trimmed()}});
    // The switch row is made after the slots, so its span reads the times just written.
    ensureSwitchRow(db, name);
    tx.commit();
    // The slots are read again after the commit, so the printed line shows the stored times with
    // padded hours.
    return QStringLiteral("added shift %1: %2").arg(name, slotsOf(db, name).join(u' '));
}

QString remove(Database& db, const QString& name)
{
    Transaction tx(db);
    requireShift(db, name);
    db.exec(QStringLiteral("delete from dksjszk where bcm = :n"), {{":n", name}});
    // The count is read before the second delete, whose own count would replace it.
    const int removed = db.changes();
    db.exec(QStringLiteral("delete from bcmsz where bcm = :n"), {{":n", name}});
    tx.commit();
    return QStringLiteral("removed shift %1 (%2 slots)").arg(name).arg(removed);
}

QString rename(Database& db, const QString& from, const QString& to)
{
    checkName(to);
    Transaction tx(db);
    requireShift(db, from);
    // This runs after requireShift, so an unknown shift is refused as missing even when from
    // equals to.
    if (from == to) throw CommandRefused(QStringLiteral("新班次名与原来的相同。"));
    // exists looks at both tables, so a name held only by a switch row also blocks the rename.
    if (exists(db, to)) throw CommandRefused(QStringLiteral("班次“%1”已存在。").arg(to));
    for (const char* table : {"dksjszk", "bcmsz"})
        db.exec(QStringLiteral("update %1 set bcm = :to where bcm = :from").arg(QLatin1String(table)),
                {{":to", to}, {":from", from}});
    tx.commit();
    return QStringLiteral("renamed shift %1 to %2").arg(from, to);
}

QString setSwitch(Database& db, const QString& name, bool on)
{
    Transaction tx(db);
    requireShift(db, name);
    // A shift with only slots gets a switch row first; the update then sets mrk_g on every switch
    // row of the shift.
    ensureSwitchRow(db, name);
    db.exec(QStringLiteral("update bcmsz set mrk_g = :v where bcm = :n"), {{":v", on ? 1 : -1}, {":n", name}});
    tx.commit();
    return QStringLiteral("shift %1 switched %2 by default").arg(name, on ? QStringLiteral("on") : QStringLiteral("off"));
}

QString addException(Database& db, const QString& name, const QString& entry)
{
    checkEntry(entry);
    Transaction tx(db);
    requireShift(db, name);
    ensureSwitchRow(db, name);
    QStringList entries = entriesOf(exceptionsOf(db, name));
    const QString e = entry.trimmed();
    // The given entry is compared trimmed against the stored entries, and a duplicate is refused.
    if (entries.contains(e)) throw CommandRefused(QStringLiteral("“%1”已在班次“%2”的例外中。").arg(e, name));
    entries << e;
    // The whole list is rewritten on every switch row of the shift; adding X to ";A;" stores
    // ";A;X;".
    db.exec(QStringLiteral("update bcmsz set but_ = :b where bcm = :n"), {{":b", joined(entries)}, {":n", name}});
    tx.commit();
    return QStringLiteral("shift %1 exceptions: %2").arg(name, joined(entries));
}

QString removeException(Database& db, const QString& name, const QString& entry)
{
    checkEntry(entry);
    Transaction tx(db);
    // No switch row is made here: without one the list is empty, so the removal is refused.
    requireShift(db, name);
    QStringList entries = entriesOf(exceptionsOf(db, name));
    const QString e = entry.trimmed();
    // removeAll returns the number removed, so every copy of the entry goes, and zero removed
    // means a refusal.
    if (!entries.removeAll(e)) throw CommandRefused(QStringLiteral("班次“%1”的例外中没有“%2”。").arg(name, e));
    // Removing the last entry stores an empty text.
    db.exec(QStringLiteral("update bcmsz set but_ = :b where bcm = :n"), {{":b", joined(entries)}, {":n", name}});
    tx.commit();
    return QStringLiteral("shift %1 exceptions: %2").arg(name, joined(entries));
}

} // namespace ShiftCommands
