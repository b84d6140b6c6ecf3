#include "session/dayshifts.h"
#include "store/database.h"
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// A row's text: a line a day, "day<TAB>from<TAB>to<TAB>shift", the window's
// ends in seconds from the day's start, the shift with \, tab and line breaks
// escaped (empty: none); a line of the day alone removes the day's record.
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

// One line of a month's text: the day, and its record unless it was removed.
struct DayLine {
    int day;
    std::optional<DayShift> shift;
};

// Read for every employee a sheet shows: one pass over the text, no splits.
// A line holding only its day number removes that day's record.
std::vector<DayLine> parse(const QString& ygbh, const QString& month, const QString& text)
{
    std::vector<DayLine> out;
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    if (!first.isValid()) return out;
    const DateTime firstStart = startOf(first);
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    // A number and what ends it: a tab (more follows) or the line's end.
    auto number = [&](qint64& v, const QChar* lineEnd, bool& more) {
        const bool negative = p != lineEnd && *p == u'-';
        if (negative) ++p;
        const QChar* from = p;
        v = 0;
        while (p != lineEnd && p->unicode() >= u'0' && p->unicode() <= u'9') v = v * 10 + (p++->unicode() - u'0');
        if (negative) v = -v;
        more = p != lineEnd && *p == u'\t';
        if (more) ++p;
        return p != from && (more || p == lineEnd);
    };
    while (p != end) {
        const QChar* lineEnd = std::find(p, end, QChar(u'\n'));
        qint64 day = 0, from = 0, to = 0;
        bool more = false;
        if (number(day, lineEnd, more) && day >= 1 && day <= first.daysInMonth()) {
            if (!more) out.push_back({int(day), std::nullopt});
            else if (number(from, lineEnd, more) && more && number(to, lineEnd, more) && more) {
                const DateTime start = firstStart.addDays(day - 1);
                out.push_back({int(day), DayShift{ygbh, first.addDays(day - 1), unescaped(QString(p, lineEnd - p)),
                                                  start.addSeconds(from), start.addSeconds(to)}});
            }
        }
        p = lineEnd == end ? end : lineEnd + 1;
    }
    return out;
}

// Written for every employee a run analyses: plain appends, no arg().
QString format(const std::vector<const DayShift*>& days)
{
    QString out;
    out.reserve(int(days.size()) * 24);
    for (const DayShift* d : days) {
        const DayShift& s = *d;
        const qint64 start = startOf(s.day).seconds();
        out += QString::number(s.day.day());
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

void append(Database& db, const QString& ygbh, const QString& month, const QString& text)
{
    Statement& ins = db.cached(QStringLiteral("insert into dayshift (ygbh, month, days) values (?,?,?)"));
    ins.restart();
    ins.bind(1, Value(ygbh));
    ins.bind(2, Value(month));
    ins.bind(3, Value(text));
    ins.step();
}

} // namespace

bool DayShifts::hasTable(Database& db) { return db.hasTable(QStringLiteral("dayshift")); }

void DayShifts::ensureTable(Database& db)
{
    // Appended to, never changed in place, and without an index: a run's
    // commit then touches the table's last page and no other. A later line
    // for a day overrides an earlier one; the readers go in rowid order.
    db.exec(QStringLiteral("create table if not exists dayshift (ygbh varchar(50) not null, month varchar(7) not null, "
                           "days text not null)"));
}

std::vector<DayShift> DayShifts::between(Database& db, const QDate& from, const QDate& to)
{
    std::vector<DayShift> out;
    if (!hasTable(db)) return out;
    std::map<std::pair<QString, QDate>, DayShift> latest;
    Statement st(db, QStringLiteral("select ygbh, month, days from dayshift where month>=:a and month<=:b order by rowid"));
    st.bind({{":a", monthKey(from)}, {":b", monthKey(to)}});
    while (st.step()) {
        const QString ygbh = st.value(0).toText(), month = st.value(1).toText();
        const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
        for (DayLine& line : parse(ygbh, month, st.value(2).toText())) {
            const std::pair<QString, QDate> key{ygbh, first.addDays(line.day - 1)};
            if (line.shift) latest.insert_or_assign(key, std::move(*line.shift));
            else latest.erase(key);
        }
    }
    // By employee and day: what the sheet walks.
    for (auto& [key, s] : latest)
        if (s.day >= from && s.day <= to) out.push_back(std::move(s));
    return out;
}

void DayShifts::put(Database& db, const QString& ygbh, const std::vector<DayShift>& days)
{
    if (days.empty()) return;
    if (!hasTable(db)) ensureTable(db);
    std::map<int, std::vector<const DayShift*>> byMonth; // year * 12 + month - 1
    for (const DayShift& d : days) byMonth[d.day.year() * 12 + d.day.month() - 1].push_back(&d);
    for (const auto& [index, list] : byMonth) append(db, ygbh, monthKey(list.front()->day), format(list));
}

void DayShifts::removeDay(Database& db, const QString& ygbh, const QDate& day)
{
    if (hasTable(db)) append(db, ygbh, monthKey(day), QString::number(day.day()) + u'\n');
}

void DayShifts::removeEmployee(Database& db, const QString& ygbh)
{
    if (hasTable(db)) db.exec(QStringLiteral("delete from dayshift where ygbh=:y"), {{":y", ygbh}});
}

void DayShifts::removeAll(Database& db)
{
    if (hasTable(db)) db.exec(QStringLiteral("delete from dayshift"));
}
