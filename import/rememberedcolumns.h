#pragma once
#include "import/columnmapping.h"
#include <QStringList>
#include <vector>

class Database;

// Columns set by hand, kept in the database under the titles of the sheet
// they were set for, so that the next file with the same titles is read the
// same way. The table is made the first time a mapping is kept.
struct RememberedColumns {
    QStringList titles;             // the title row's texts, in order
    std::vector<ColumnRole> roles;  // by column
};

namespace RememberedColumnsStore {

// Every mapping kept; none when the table was never made.
std::vector<RememberedColumns> load(Database& db);
// Keeps (or replaces) the mapping for these titles; inside the caller's transaction.
void remember(Database& db, const RememberedColumns& columns);

} // namespace RememberedColumnsStore
