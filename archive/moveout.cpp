/*
 * Moves every punch record from kqk into kqkend and builds the texts that ask for and report the
 * move. moveOut first writes a backup of the whole database. moveOutRecords then copies one row
 * per group of equal records, empties kqk and removes all day shifts. Each step runs under a
 * Transaction that is committed only at its end, and a stop after the backup deletes the backup
 * file and is rethrown.
 */
#include "archive/moveout.h"
#include "session/dayshifts.h"
#include <QFile>
#include "store/errors.h"
#include "session/session.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/transaction.h"
#include <QDir>

namespace Archive {

MoveOutResult moveOutRecords(Database& db, const WorkCheck& check)
{
    MoveOutResult r;
    Transaction tx(db);
    // The row count is the progress total that the insert's rows are reported against.
    const qint64 total = db.scalar(QStringLiteral("select count(*) from kqk")).toInt();
    const QString stopped = QStringLiteral("已停止移出数据，数据未改变。");
    check.at(0, total, stopped);
    // One archived record per group of equal records; it keeps the smallest
    // id. One statement over the whole table, its rows counted as it reads.
    db.execCounting(QStringLiteral("insert into kqkend (id,bm,xm,ygbh,dksj,bz,js,nyr,shi) "
                                   "select min(id),bm,xm,ygbh,dksj,bz,js,nyr,shi from kqk where tv_row(id) "
                                   "group by bm,xm,ygbh,dksj,bz,js,nyr,shi"),
                    10000,
                    [&](qint64 rows) {
                        check.steps(rows, total);
                        return !check.stopRequested();
                    },
                    stopped);
    // changes() is read right after each statement; for example, 5 records with two of them equal
    // give archived 4 and removed 5.
    r.archived = db.changes();
    db.exec(QStringLiteral("delete from kqk"));
    r.removed = db.changes();
    DayShifts::removeAll(db);
    // A last stop check at full progress, just before the commit.
    check.at(total, total, stopped);
    tx.commit();
    return r;
}

MoveOutPlan describeMoveOut(Session& session)
{
    session.requireIdle();
    Database& db = session.db();
    db.requireWritable();
    return {db.scalar(QStringLiteral("select count(*) from kqk")).toInt(), Backup::folderFor(db.path())};
}

QString question(const MoveOutPlan& plan)
{
    return QStringLiteral("确定把 kqk 中的全部 %1 条打卡记录移入备用库（kqkend）吗？移出后 kqk 为空。\n"
                          "移出前先把整个数据库备份到文件夹“%2”。")
        .arg(plan.records)
        .arg(QDir::toNativeSeparators(plan.backupFolder));
}

QString report(const MoveOutResult& r)
{
    return QStringLiteral("已移出 %1 条打卡记录，备用库（kqkend）增加 %2 条记录。\n移出前的备份：“%3”")
        .arg(r.removed)
        .arg(r.archived)
        .arg(QDir::toNativeSeparators(r.backupFile));
}

MoveOutResult moveOut(Database& db, const std::function<void()>& backedUp, const WorkCheck& check)
{
    db.requireWritable();
    Transaction tx(db);
    const QString backup = Backup::writeToFolder(db, Backup::Through::OwnConnection, check);
    MoveOutResult r;
    try {
        // A stop is checked once the backup exists and before backedUp runs.
        check.at(0, 0, QStringLiteral("已停止移出数据，数据未改变。"));
        if (backedUp) backedUp();
        r = moveOutRecords(db, check);
    } catch (const WorkStopped&) {
        QFile::remove(backup); // of a file left as it was
        throw;
    }
    tx.commit();
    r.backupFile = backup;
    return r;
}

MoveOutResult moveOut(Session& session)
{
    session.requireIdle();
    // The lists close only once the backup is written, so a failed backup leaves them open.
    return moveOut(session.db(), [&session] { session.closeLists(); });
}

} // namespace Archive
