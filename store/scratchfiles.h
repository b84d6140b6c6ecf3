#pragma once
#include <QString>

class QDir;

// The files a bulk change writes under another name before it links or
// renames them into place (backups, restores, rekeyed copies).
namespace ScratchFiles {

// The file and the engine's journal, log and index beside it.
void remove(const QString& file);
// Makes a rename or link in folder last through a crash.
void syncFolder(const QString& folder);
// Files of folder matching nameFilter whose name carries mark followed by
// the id of a process that is gone: left by a process killed while it wrote.
void removeAbandoned(const QDir& folder, const QString& nameFilter, const QString& mark);

} // namespace ScratchFiles
