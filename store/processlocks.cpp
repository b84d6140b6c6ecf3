/*
 * Replaces the open, close and fcntl calls of the engine's unix VFS, so that its record locks
 * become open-file-description locks on one extra descriptor per file. engineOpen and engineClose
 * count the engine's descriptors for each device and inode. recordLock, reached through
 * engineFcntl, finds or opens that file's holder and sends the lock to it. The last engine close
 * of a file closes the holder and forgets the file. g_mutex guards both maps.
 */
#include "store/processlocks.h"
#include "store/errors.h"
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using FileKey = std::pair<dev_t, ino_t>;
using EngineOpen = int (*)(const char*, int, int);
using EngineClose = int (*)(int);

// The lock holder of a file lives while the engine has it open, so that its
// last close still releases every lock, as it did before.
struct LockedFile {
    int holder = -1;  // the one description all the process's locks are on
    // The number of engine descriptors open on this file; the entry is erased when it drops to
    // zero.
    int engineFds = 0;
};

EngineOpen g_open = nullptr;
EngineClose g_close = nullptr;
std::mutex g_mutex;
// Keyed by device and inode, so descriptors opened under different names for one file share a
// single holder.
std::map<FileKey, LockedFile> g_files;
// Maps each engine descriptor to its file, filled at open so that locking needs no fstat.
std::map<int, FileKey> g_engineFds;

bool keyOf(int fd, FileKey& key)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    key = {st.st_dev, st.st_ino};
    return true;
}

// A description of our own, opened afresh, so no close of the engine's or
// anyone's descriptor can release what is locked through it.
int openHolder(int fd)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int holder = ::open(path, O_RDWR | O_CLOEXEC);
    if (holder < 0) holder = ::open(path, O_RDONLY | O_CLOEXEC);
    // As a last resort, a duplicate shares the engine's own description instead of a fresh one.
    if (holder < 0) holder = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return holder;
}

int holderFor(int fd)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    // The engine's own descriptors are known from their opening: no stat per lock.
    FileKey key;
    if (auto known = g_engineFds.find(fd); known != g_engineFds.end()) key = known->second;
    else if (!keyOf(fd, key)) return -1;
    // operator[] creates the entry on the first lock; after that, the holder is opened once and
    // reused for every lock on the file.
    LockedFile& file = g_files[key];
    if (file.holder < 0) file.holder = openHolder(fd);
    return file.holder;
}

int engineOpen(const char* path, int flags, int mode)
{
    const int fd = g_open(path, flags, mode);
    FileKey key;
    if (fd >= 0 && keyOf(fd, key)) {
        std::lock_guard<std::mutex> guard(g_mutex);
        ++g_files[key].engineFds;
        g_engineFds[fd] = key;
    }
    return fd;
}

int engineClose(int fd)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = g_engineFds.find(fd);
    if (it != g_engineFds.end()) {
        auto file = g_files.find(it->second);
        // Only the last engine descriptor closes the holder, so locks survive closes of the
        // engine's other descriptors for the same file.
        if (file != g_files.end() && --file->second.engineFds <= 0) {
            if (file->second.holder >= 0) ::close(file->second.holder);
            g_files.erase(file);
        }
        g_engineFds.erase(it);
    }
    return g_close(fd);
}

int recordLock(int fd, int cmd, struct flock* request)
{
    const int holder = holderFor(fd);
    // Returns -1, with errno left by fstat, open or fcntl, so the engine sees a failed lock.
    if (holder < 0) return -1;
    struct flock lock = *request;
    lock.l_pid = 0; // required for open-file-description locks
    // F_GETLK maps to F_OFD_GETLK and F_SETLKW to F_OFD_SETLKW; the only other command that
    // reaches here is F_SETLK.
    const int ofdCmd = cmd == F_GETLK ? F_OFD_GETLK : cmd == F_SETLKW ? F_OFD_SETLKW : F_OFD_SETLK;
    const int rc = ::fcntl(holder, ofdCmd, &lock);
    // Only a query copies its result back, reporting the conflicting lock in the engine's
    // structure.
    if (rc == 0 && cmd == F_GETLK) *request = lock;
    return rc;
}

// fcntl is variadic, so the third argument is read with the type each command takes; unlisted
// commands pass it on as a pointer.
int engineFcntl(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    int rc;
    switch (cmd) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
        rc = recordLock(fd, cmd, va_arg(args, struct flock*));
        break;
    case F_GETFD:
    case F_GETFL:
        rc = ::fcntl(fd, cmd);
        break;
    case F_SETFD:
    case F_SETFL:
    case F_DUPFD:
    case F_DUPFD_CLOEXEC:
        rc = ::fcntl(fd, cmd, va_arg(args, int));
        break;
    default:
        rc = ::fcntl(fd, cmd, va_arg(args, void*));
        break;
    }
    va_end(args);
    return rc;
}

bool replace(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr by)
{
    return vfs->xSetSystemCall(vfs, name, by) == SQLITE_OK;
}

} // namespace

namespace ProcessLocks {

void install()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        // Only VFS version 3 and later have the system-call accessors this needs.
        if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall || !vfs->xGetSystemCall) return;
        g_open = reinterpret_cast<EngineOpen>(vfs->xGetSystemCall(vfs, "open"));
        g_close = reinterpret_cast<EngineClose>(vfs->xGetSystemCall(vfs, "close"));
        if (!g_open || !g_close) return;
        // If any replacement fails, installed stays false; the once flag prevents a retry, so
        // every call throws.
        installed = replace(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&engineOpen)) &&
                    replace(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(&engineClose)) &&
                    replace(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&engineFcntl));
    });
    if (!installed) throw DatabaseError(QStringLiteral("无法打开数据库: 数据库引擎不允许替换文件锁"));
}

} // namespace ProcessLocks
