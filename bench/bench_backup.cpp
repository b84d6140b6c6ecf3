// The backup taken before every bulk removal, on a database of about
// 1,000,000 punches, beside a plain copy of the same file.
#include "bench/punchgen.h"
#include "store/backup.h"
#include "store/database.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kq.mdb"));
    qint64 n = 0;
    {
        auto db = Database::open(path);
        PunchGenOptions o;
        o.employees = 12300; // x 31 days x about 2.7 punches = about 1,000,000 rows
        n = insertPunches(*db, o);
        db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const double megabytes = QFileInfo(path).size() / 1048576.0;
    std::printf("database: %lld punches, %.1f MB\n", (long long)n, megabytes);

    // The plain copy is the floor: the same bytes, no decryption or re-encryption.
    QElapsedTimer t;
    t.start();
    QFile::copy(path, dir.filePath(QStringLiteral("copy.mdb")));
    std::printf("file copy: %.2f s\n", t.elapsed() / 1000.0);

    auto db = Database::open(path, Database::OpenMode::OpenExisting);
    t.restart();
    const QString file = Backup::writeToFolder(*db);
    std::printf("keyed backup: %.2f s (%.1f MB)\n", t.elapsed() / 1000.0, QFileInfo(file).size() / 1048576.0);
    {
        // What the move-out does: the backup under the write lock, then the move.
        Transaction tx(*db);
        t.restart();
        Backup::writeToFolder(*db);
        std::printf("keyed backup inside a write transaction: %.2f s\n", t.elapsed() / 1000.0);
    }
    return 0;
}
