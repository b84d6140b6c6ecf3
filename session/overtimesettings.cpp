/*
 * Keeps the two overtime settings as name/value rows of qtszk and applies them to a day's minutes.
 * read falls back to the struct defaults for each value separately. store checks both values
 * through parse before writing either, then writes them in one transaction.
 */
#include "session/overtimesettings.h"
#include "store/database.h"
#include "store/errors.h"
#include <QRegularExpression>

namespace {

const QString ThresholdKey = QStringLiteral("jbqs"), UnitKey = QStringLiteral("jbdw");

int storedInt(Database& db, const QString& key, int fallback, int min, int max)
{
    const QueryResult r = db.query(QStringLiteral("select val from qtszk where name=:k"), {{":k", key}});
    if (r.rows.empty()) return fallback;
    bool ok = false;
    // The last matching row wins and surrounding spaces are dropped: " 45 " reads as 45, while
    // "abc" or a value outside min..max gives fallback.
    const int v = r.rows.back()[0].toText().trimmed().toInt(&ok);
    return ok && v >= min && v <= max ? v : fallback;
}

void put(Database& db, const QString& key, int value)
{
    const Params params{{":k", key}, {":v", QString::number(value)}};
    db.exec(QStringLiteral("update qtszk set val=:v where name=:k"), params);
    // The update runs first and the insert only when no row changed, so an existing key is
    // overwritten in place.
    if (db.changes() == 0) db.exec(QStringLiteral("insert into qtszk (name, val) values (:k, :v)"), params);
}

} // namespace

OvertimeSettings OvertimeSettings::read(Database& db)
{
    OvertimeSettings s;
    s.thresholdMinutes = storedInt(db, ThresholdKey, s.thresholdMinutes, 0, MaxThreshold);
    s.unitMinutes = storedInt(db, UnitKey, s.unitMinutes, 1, MaxUnit);
    return s;
}

int OvertimeSettings::parse(const QString& text, int min, int max, const char* what)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString t = text.trimmed();
    // The pattern admits no sign and at most four digits, so "-5" is refused and toInt cannot
    // overflow; "0600" passes as 600 when max is 600.
    if (digits.match(t).hasMatch() && t.toInt() >= min && t.toInt() <= max) return t.toInt();
    throw CommandRefused(QStringLiteral("%1“%2”应为 %3 到 %4 之间的整数分钟数。")
                             .arg(QString::fromUtf8(what), text)
                             .arg(min)
                             .arg(max));
}

void OvertimeSettings::store(Database& db, const OvertimeSettings& s)
{
    parse(QString::number(s.thresholdMinutes), 0, MaxThreshold, "加班起算时间");
    parse(QString::number(s.unitMinutes), 1, MaxUnit, "加班计算单位");
    Transaction tx(db);
    put(db, ThresholdKey, s.thresholdMinutes);
    put(db, UnitKey, s.unitMinutes);
    tx.commit();
}

long long OvertimeSettings::counted(long long minutes) const
{
    // E.g. threshold 30 and unit 30: 20 minutes gives 0, and 75 gives 75 / 30 * 30 = 60.
    if (minutes <= 0 || minutes < thresholdMinutes) return 0;
    return minutes / unitMinutes * unitMinutes;
}
