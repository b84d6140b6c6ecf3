#include "analysis/runinputreader.h"
#include "store/database.h"

namespace {

// The storage form "yyyy-MM-dd HH:mm:ss" read digit by digit; anything else
// goes the long way.
bool readStoredTime(const Value& v, DateTime& out)
{
    if (v.type() == Value::Type::DateTime) {
        out = v.toDateTime();
        return true;
    }
    if (v.type() != Value::Type::Text) return false;
    const QString& t = std::get<QString>(v.raw());
    static constexpr int digits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    bool plain = t.size() == 19 && t[4] == u'-' && t[7] == u'-' && t[10] == u' ' && t[13] == u':' && t[16] == u':';
    for (int i : digits) plain = plain && t[i] >= u'0' && t[i] <= u'9';
    if (plain) {
        auto n = [&](int at, int len) {
            int x = 0;
            for (int i = 0; i < len; ++i) x = x * 10 + (t[at + i].unicode() - u'0');
            return x;
        };
        const int y = n(0, 4), mo = n(5, 2), d = n(8, 2), h = n(11, 2), mi = n(14, 2), sec = n(17, 2);
        if (DateTime::validDate(y, mo, d) && h <= 23 && mi <= 59 && sec <= 59) {
            out = DateTime::fromParts(y, mo, d, h, mi, sec);
            return true;
        }
    }
    const auto parsed = DateTime::fromIso(t);
    if (parsed) out = *parsed;
    return bool(parsed);
}

void readPunches(Database& db, const QString& employee, std::vector<PunchRow>& out)
{
    Statement& st = db.cached(QStringLiteral(
        "select id, bm, xm, ygbh, dksj, bz, js, nyr, shi from kqk where ygbh=:bh order by dksj, id"));
    st.bind({{":bh", employee}});
    // Department, name and number repeat on every row, the day on each of
    // its punches, a status on most: those rows share one string each.
    Statement::TextMemo memos[9];
    while (st.step()) {
        PunchRow r;
        Value* fields[] = {&r.id, &r.bm, &r.xm, &r.ygbh, &r.dksj, &r.bz, &r.js, &r.nyr, &r.shi};
        for (int i = 0; i < 9; ++i) *fields[i] = i == 4 ? st.value(i) : st.value(i, memos[i]);
        r.orderKey = r.id.toInt(); // id is the rowid
        r.timed = readStoredTime(r.dksj, r.time);
        out.push_back(std::move(r));
    }
}

// The slot rows as the table holds them, in its own order, as a freshly
// opened slot data set would give them.
void readSlots(Database& db, std::vector<SlotRow>& out)
{
    Statement& st = db.cached(QStringLiteral("select _rowid_, bcm, dkc, dksj, x, bz, cz, cz1 from dksjszk order by _rowid_"));
    while (st.step()) {
        SlotRow s;
        s.rowid = st.value(0).toInt();
        s.bcmNull = st.value(1).isNull();
        s.bcm = st.value(1).toText();
        s.dkc = st.value(2).toText();
        s.timeText = st.value(3).toText().trimmed();
        s.x = st.value(4).toText();
        for (int i = 0; i < 4; ++i) s.stored[i] = st.value(4 + i);
        // Working values carry over from the run before until the day resets them.
        s.bz = s.stored[1].isNumber() ? s.stored[1].toInt() : 0;
        s.cz = s.stored[2].isNumber() ? s.stored[2].toInt() : 0;
        s.cz1 = s.stored[3].isNumber() ? s.stored[3].toInt() : 0;
        out.push_back(std::move(s));
    }
}

void readSwitches(Database& db, std::vector<SwitchRow>& out)
{
    Statement& st = db.cached(QStringLiteral("select _rowid_, k_g, mrk_g, but_, bcm from bcmsz order by _rowid_"));
    while (st.step())
        out.push_back({st.value(0).toInt(), st.value(1), st.value(2), st.value(3).toText(), st.value(4).toText(),
                       st.value(1)});
}

} // namespace

RunInput RunInputReader::read(Database& db, const QString& employee, const RunSettings& settings,
                              const Value& postPassEmployee)
{
    RunInput in;
    in.employee = employee;
    in.settings = settings;
    in.postPassEmployee = postPassEmployee;
    readPunches(db, employee, in.punches);
    readSlots(db, in.slotRows);
    readSwitches(db, in.switches);
    for (const LeaveEntry& e : LeaveBook::halfDays(db, employee))
        in.halfDaysOff.emplace_back(DateTime::fromParts(e.from.year(), e.from.month(), e.from.day()), e.half);
    return in;
}
