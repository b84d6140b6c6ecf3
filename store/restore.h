#pragma once
#include <QString>

// Puts a backup in the place of the attendance database.
namespace Restore {

// Checks that backupFile opens with the key, holds the program's tables and
// reads whole; then, holding the database against every other connection,
// writes the current file as one more backup and replaces it. Refused while
// another process has the database open. Returns the backup of the replaced
// file (empty when there was no file). Throws DatabaseError saying why.
QString replaceWith(const QString& databasePath, const QString& backupFile);

} // namespace Restore
