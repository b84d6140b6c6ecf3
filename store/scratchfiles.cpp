/*
 * Removes scratch files with their engine side files, makes renames in a folder durable, and
 * sweeps files left by processes that are gone.
 */
#include "store/scratchfiles.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ScratchFiles {

void remove(const QString& file)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void removeAbandoned(const QDir& folder, const QString& nameFilter, const QString& mark)
{
    for (const QString& name : folder.entryList({nameFilter}, QDir::Files | QDir::Hidden)) {
        const qsizetype at = name.lastIndexOf(mark);
        if (at < 0) continue;
        // The id is the text after the last mark, up to the next dash: "kq.mdb.restore-4242-wal"
        // gives 4242, and a name with no number there gives 0.
        const pid_t pid = pid_t(name.mid(at + mark.size()).section(u'-', 0, 0).toLongLong());
        // Signal 0 only probes; an id of 0 or less is treated as gone.
        if (pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
        QFile::remove(folder.filePath(name));
    }
}

} // namespace ScratchFiles
