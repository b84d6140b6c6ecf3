/*
 * Starts a detached thread that, every two milliseconds until the process ends, opens and at once
 * closes the database file and its -wal and -shm files read-only, ignoring any that are missing.
 */
#include "cli/filepeeker.h"
#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

void startFilePeeker(const QString& databasePath)
{
    const std::string base = QFile::encodeName(databasePath).toStdString();
    std::thread([base] {
        for (;;) {
            for (const char* suffix : {"", "-wal", "-shm"}) {
                const int fd = ::open((base + suffix).c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }).detach();
}
