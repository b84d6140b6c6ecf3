/*
 * Creates files that only their owner can read and write: open with O_EXCL and mode 0600, then
 * fchmod on the same descriptor to restore any bits the umask removed.
 */
#include "store/privatefile.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

namespace {
QString lastError() { return QString::fromLocal8Bit(strerror(errno)); }
} // namespace

QString create(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return lastError();
    // The umask may have taken the owner's bits too.
    QString error = restrict(fd);
    ::close(fd);
    // A file whose mode could not be narrowed is not left behind.
    if (!error.isEmpty()) QFile::remove(path);
    return error;
}

QString restrict(int fd)
{
    return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? QString() : lastError();
}

} // namespace PrivateFile
