/*
 * Reads and writes the two analysis thresholds as name/value rows of qtszk, under the key of each
 * Kind. Text is parsed as whole minutes before any write, so a bad value never reaches the table.
 */
#include "settings/thresholds.h"
#include "session/session.h"
#include "store/errors.h"
#include <QRegularExpression>

QString Thresholds::key(Kind kind) { return kind == Kind::Grace ? QStringLiteral("ys") : QStringLiteral("zwdk"); }

QString Thresholds::storedText(Kind kind)
{
    const QueryResult r = m_session.db().query(QStringLiteral("select val from qtszk where name=:k"),
                                               {{QStringLiteral(":k"), Value(key(kind))}});
    // Several rows may share a key; the last row returned is the one used.
    return r.rows.empty() ? QStringLiteral("0") : r.rows.back()[0].toText();
}

int Thresholds::parseMinutes(const QString& text)
{
    // Only one to four digits are allowed, so signs, inner spaces and decimals fail; "0060" passes
    // as 60, while "1441" fails the bound.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString t = text.trimmed();
    if (digits.match(t).hasMatch() && t.toInt() <= MaxMinutes) return t.toInt();
    throw CommandRefused(QStringLiteral("\"%1\" 不是 0 到 %2 之间的整数分钟数。").arg(text).arg(MaxMinutes));
}

void Thresholds::store(Kind kind, const QString& text)
{
    m_session.requireIdle();
    const int minutes = parseMinutes(text);
    const Params params{{QStringLiteral(":k"), Value(key(kind))}, {QStringLiteral(":v"), Value(QString::number(minutes))}};
    Database& db = m_session.db();
    Transaction tx(db);
    // Every row of the key gets the value, so whichever the load reads last agrees.
    db.exec(QStringLiteral("update qtszk set val=:v where name=:k"), params);
    // When no row was updated the key is absent, so a single row is inserted.
    if (db.changes() == 0) db.exec(QStringLiteral("insert into qtszk (name, val) values (:k, :v)"), params);
    tx.commit();
}
