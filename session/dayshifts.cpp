#include "session/dayshifts.h"
#include "store/database.h"
#include <QStringList>
#include <algorithm>

namespace {

// A month's text: a line a day, "day<TAB>from<TAB>to<TAB>shift", the window's
// ends in seconds from the day's start, the shift with \, tab and line breaks
// escaped (empty: none).
using MonthDays = std::map<int, DayShift>;

void appendEscaped(QString& out, const QString& s)
{
    for (QChar c : s) {
        if (c == u'\\') out += QLatin1String("\\\\");
        else if (c == u'\t') out += QLatin1String("\\t");
        else if (c == u'\n') out += QLatin1String("\\n");
        else if (c == u'\r') out += QLatin1String("\\r");
        else out += c;
    }
}

QString unescaped(const QString& s)
{
    if (!s.contains(u'\\')) return s;
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[++i];
        out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    }
    return out;
}

DateTime startOf(const QDate& d) { return DateTime::fromParts(d.year(), d.month(), d.day()); }

// "yyyy-MM", for every day a run writes: no date format parsed each time.
QString monthKey(const QDate& d)
{
    return QString::number(d.year()) + (d.month() < 10 ? QStringLiteral("-0") : QStringLiteral("-")) + QString::number(d.month());
}

// Read for every employee a sheet shows: one pass over the text, no splits.
MonthDays parse(const QString& ygbh, const QString& month, const QString& text)
{
    MonthDays out;
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    if (!first.isValid()) return out;
    const DateTime firstStart = startOf(first);
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    auto number = [&](qint64& v) {
        bool negative = p != end && *p == u'-';
        if (negative) ++p;
        const QChar* from = p;
        v = 0;
        while (p != end && p->unicode() >= u'0' && p->unicode() <= u'9') v = v * 10 + (p++->unicode() - u'0');
        if (negative) v = -v;
        return p != from && p != end && *p++ == u'\t';
    };
    while (p != end) {
        const QChar* lineEnd = std::find(p, end, QChar(u'\n'));
        qint64 day = 0, from = 0, to = 0;
        if (number(day) && number(from) && number(to) && day >= 1 && day <= first.daysInMonth() && p <= lineEnd) {
            const DateTime start = firstStart.addDays(day - 1);
            out[int(day)] = {ygbh, first.addDays(day - 1), unescaped(QString(p, lineEnd - p)), start.addSeconds(from),
                             start.addSeconds(to)};
        }
        p = lineEnd == end ? end : lineEnd + 1;
    }
    return out;
}

// Written for every employee a run analyses: plain appends, no arg().
QString format(const MonthDays& days)
{
    QString out;
    out.reserve(int(days.size()) * 24);
    for (const auto& [day, s] : days) {
        const qint64 start = startOf(s.day).seconds();
        out += QString::number(day);
        out += u'\t';
        out += QString::number(s.windowFrom.seconds() - start);
        out += u'\t';
        out += QString::number(s.windowTo.seconds() - start);
        out += u'\t';
        appendEscaped(out, s.shift);
        out += u'\n';
    }
    return out;
}

MonthDays readMonth(Database& db, const QString& ygbh, const QString& month, bool* found = nullptr)
{
    Statement& st = db.cached(QStringLiteral("select days from dayshift where ygbh=? and month=?"));
    st.restart();
    st.bind(1, Value(ygbh));
    st.bind(2, Value(month));
    const bool there = st.step();
    if (found) *found = there;
    const QString text = there ? st.value(0).toText() : QString();
    st.restart(); // no reader left open on the table about to be written
    return parse(ygbh, month, text);
}

// exists: whether the month has a row already. "or fail": a replace would
// need a statement journal, whose every page the cipher encrypts.
void writeMonth(Database& db, const QString& ygbh, const QString& month, const MonthDays& days, bool exists)
{
    if (days.empty()) {
        db.exec(QStringLiteral("delete from dayshift where ygbh=:y and month=:m"), {{":y", ygbh}, {":m", month}});
        return;
    }
    Statement& st = exists ? db.cached(QStringLiteral("update or fail dayshift set days=?1 where ygbh=?2 and month=?3"))
                           : db.cached(QStringLiteral("insert or fail into dayshift (days, ygbh, month) values (?1,?2,?3)"));
    st.restart();
    st.bind(1, Value(format(days)));
    st.bind(2, Value(ygbh));
    st.bind(3, Value(month));
    st.step();
}

} // namespace

bool DayShifts::hasTable(Database& db)
{
    // Asked for every employee an analysis runs: prepared once.
    Statement& st = db.cached(QStringLiteral("select 1 from sqlite_master where type='table' and name='dayshift'"));
    st.restart();
    const bool there = st.step();
    st.restart();
    return there;
}

void DayShifts::ensureTable(Database& db)
{
    // A rowid table appended to, with its key in an index: a keyed table
    // without a rowid takes its rows in the middle and splits its pages,
    // which costs each run's commit more.
    db.exec(QStringLiteral("create table if not exists dayshift (ygbh varchar(50) not null, month varchar(7) not null, "
                           "days text not null)"));
    db.exec(QStringLiteral("create unique index if not exists dayshift_key on dayshift (ygbh, month)"));
}

std::vector<DayShift> DayShifts::between(Database& db, const QDate& from, const QDate& to)
{
    std::vector<DayShift> out;
    if (!hasTable(db)) return out;
    Statement st(db, QStringLiteral("select ygbh, month, days from dayshift where month>=:a and month<=:b"));
    st.bind({{":a", monthKey(from)}, {":b", monthKey(to)}});
    while (st.step())
        for (auto& [day, s] : parse(st.value(0).toText(), st.value(1).toText(), st.value(2).toText()))
            if (s.day >= from && s.day <= to) out.push_back(std::move(s));
    return out;
}

void DayShifts::put(Database& db, const QString& ygbh, const std::vector<DayShift>& days)
{
    if (days.empty()) return;
    if (!hasTable(db)) ensureTable(db);
    std::map<int, std::vector<const DayShift*>> byMonth; // year * 12 + month - 1
    for (const DayShift& d : days) byMonth[d.day.year() * 12 + d.day.month() - 1].push_back(&d);
    for (const auto& [index, list] : byMonth) {
        const QString month = monthKey(list.front()->day);
        bool exists = false;
        MonthDays stored = readMonth(db, ygbh, month, &exists);
        for (const DayShift* d : list) stored[d->day.day()] = *d;
        writeMonth(db, ygbh, month, stored, exists);
    }
}

void DayShifts::removeDay(Database& db, const QString& ygbh, const QDate& day)
{
    if (!hasTable(db)) return;
    MonthDays stored = readMonth(db, ygbh, monthKey(day));
    if (stored.erase(day.day())) writeMonth(db, ygbh, monthKey(day), stored, true);
}

void DayShifts::removeEmployee(Database& db, const QString& ygbh)
{
    if (hasTable(db)) db.exec(QStringLiteral("delete from dayshift where ygbh=:y"), {{":y", ygbh}});
}

void DayShifts::removeAll(Database& db)
{
    if (hasTable(db)) db.exec(QStringLiteral("delete from dayshift"));
}
