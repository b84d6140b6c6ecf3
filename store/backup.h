#pragma once
#include "store/workcheck.h"
#include <QString>

class Database;

// Keyed copies of the attendance database: written before every command that
// removes records in bulk, and on demand, into the folder "backup" beside the
// file. A copy is written under a temporary name and renamed into place, so a
// killed process never leaves a half backup under a backup's name.
namespace Backup {

constexpr int Kept = 20;

QString folderFor(const QString& databasePath);

// A consistent copy of what db's file holds committed, as a new file
// kq-YYYYMMDD-HHMMSS.mdb in the backup folder; the oldest beyond Kept are
// removed. Called inside the removal's transaction, the copy is exactly what
// the removal starts from. Returns the new file's path; throws DatabaseError
// saying why no backup could be written (and leaves none behind).
// SameConnection copies through db itself, which must have no transaction
// open: for a connection that holds the file against every other. check
// hears the pages copied and may stop it (WorkStopped, no backup left).
enum class Through { OwnConnection, SameConnection };
QString writeToFolder(Database& db, Through through = Through::OwnConnection, const WorkCheck& check = {});

// The copy through held (which must have no transaction open) into file,
// keyed with password (empty: the built-in key) instead of held's own.
void writeRekeyed(Database& held, const QString& file, const QByteArray& password);

// The same copy into a file the user names; refused when it exists.
void writeToFile(Database& db, const QString& file);

} // namespace Backup
