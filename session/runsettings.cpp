/*
 * Reads the run thresholds from qtszk, finding the name and val columns by a case-insensitive
 * header match rather than by position.
 */
#include "session/runsettings.h"
#include "store/database.h"
#include "store/errors.h"

RunSettings RunSettings::read(Database& db)
{
    const QueryResult r = db.query(QStringLiteral("select * from qtszk"));
    int nameCol = -1, valCol = -1;
    for (size_t i = 0; i < r.columns.size(); ++i) {
        if (r.columns[i].name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) nameCol = int(i);
        if (r.columns[i].name.compare(QLatin1String("val"), Qt::CaseInsensitive) == 0) valCol = int(i);
    }
    if (nameCol < 0 || valCol < 0) throw DatabaseError(QStringLiteral("qtszk 缺少 name 或 val 字段"));
    RunSettings s;
    // Rows with other names are skipped, and a key with no row stays at 0.
    for (const auto& row : r.rows) {
        const QString name = row[nameCol].toText();
        if (name == QLatin1String("ys")) s.graceMinutes = int(row[valCol].toInt());
        else if (name == QLatin1String("zwdk")) s.missingMinutes = int(row[valCol].toInt());
    }
    return s;
}
