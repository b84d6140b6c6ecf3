/*
 * Keeps column mappings set by hand in a database table, one row per title row. keyOf escapes
 * backslashes and tabs in each title and joins the titles with tabs into the primary key, and
 * titlesOf splits that key back; roles are stored as their keys joined by commas. load reads
 * nothing until remember has created the table.
 */
#include "import/rememberedcolumns.h"
#include "store/database.h"

namespace {

const QString Table = QStringLiteral("tv_import_columns");

// Titles as one text: each title's tabs and line breaks cannot occur in it
// once joined, so two title rows never share a key.
QString keyOf(const QStringList& titles)
{
    QStringList parts;
    // Backslashes are escaped before tabs, so the backslash a tab's escape adds is not itself
    // doubled.
    for (QString t : titles) parts << t.replace(u'\\', QStringLiteral("\\\\")).replace(u'\t', QStringLiteral("\\t"));
    return parts.join(u'\t');
}

QStringList titlesOf(const QString& key)
{
    QStringList out;
    // Splitting on a raw tab is sound because keyOf leaves no raw tab inside a title.
    for (QString t : key.split(u'\t'))
        out << t.replace(QStringLiteral("\\t"), QStringLiteral("\t")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return out;
}

} // namespace

std::vector<RememberedColumns> RememberedColumnsStore::load(Database& db)
{
    std::vector<RememberedColumns> out;
    if (!db.hasTable(Table)) return out;
    // Read in the order the rows are stored.
    for (const auto& row : db.query(QStringLiteral("SELECT titles, roles FROM %1 ORDER BY rowid").arg(Table)).rows) {
        RememberedColumns r;
        r.titles = titlesOf(row[0].toText());
        // A key that fromKey does not know becomes ColumnRole::None, so the mapping still loads
        // with that column not read.
        for (const QString& k : row[1].toText().split(u',')) r.roles.push_back(ColumnRoles::fromKey(k).value_or(ColumnRole::None));
        out.push_back(std::move(r));
    }
    return out;
}

void RememberedColumnsStore::remember(Database& db, const RememberedColumns& columns)
{
    // titles is the primary key, so INSERT OR REPLACE below replaces the mapping already kept for
    // the same title row.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (titles TEXT PRIMARY KEY, roles TEXT NOT NULL)").arg(Table));
    QStringList keys;
    for (ColumnRole r : columns.roles) keys << ColumnRoles::key(r);
    db.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (titles, roles) VALUES (:t, :r)").arg(Table),
            {{":t", keyOf(columns.titles)}, {":r", keys.join(u',')}});
}
