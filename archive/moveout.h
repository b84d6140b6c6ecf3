#pragma once
#include <QString>
#include <QtGlobal>
#include "store/workcheck.h"
#include <functional>

class Database;
class Session;

// What one move-out did.
struct MoveOutResult {
    qint64 archived = 0; // records added to kqkend
    qint64 removed = 0;  // rows deleted from kqk
    QString backupFile;  // the whole database as it was before
};

// What a move-out is about to do, for the question asked before it.
struct MoveOutPlan {
    qint64 records = 0;   // rows of kqk
    QString backupFolder; // where the backup taken first goes
};

namespace Archive {

// Copies the distinct records of kqk (all columns but id agreeing, nulls
// agreeing) into kqkend and empties kqk, in one transaction: a failure or a
// killed process leaves every record in exactly one of the two tables.
// check hears the kqk rows moved so far and may stop it (WorkStopped,
// nothing moved).
MoveOutResult moveOutRecords(Database& db, const WorkCheck& check = {});

// Refused during an analysis and on a read-only file, before anything is asked.
MoveOutPlan describeMoveOut(Session& session);
QString question(const MoveOutPlan& plan);
// What the move-out did, as the window reports it.
QString report(const MoveOutResult& result);

// "移出数据", once answered: a backup of the whole database, then the
// move, under one write lock, so the backup holds exactly what was moved. No
// backup, no move. The punch list and the employee list are closed, and stay
// closed until the next import reopens them.
MoveOutResult moveOut(Session& session);
// The same on a database; backedUp runs once the backup is written, before
// anything moves. check hears the backup's pages and then the rows moved; a
// stop there ends it with WorkStopped, nothing moved and the backup of the
// unchanged file removed.
MoveOutResult moveOut(Database& db, const std::function<void()>& backedUp = {}, const WorkCheck& check = {});

} // namespace Archive
