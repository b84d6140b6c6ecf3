#pragma once
#include <QString>
#include <QtGlobal>

class Session;

// What "清空考勤库数据" is about to remove, for the question asked before it.
struct EmptyingPlan {
    qint64 working = 0;   // rows of kqk
    qint64 archived = 0;  // rows of kqkend
    QString backupFolder; // where the backup taken first goes
};

// The commands of the shift settings window, without the window: they work
// on the session's slot and switch data sets, which the analysis drives too.
class ShiftSettings {
public:
    // Installs the slot-time check on the session's slot data set.
    explicit ShiftSettings(Session& session);

    // On showing: opens each data set unless it is open already (then its rows,
    // current row and order stay as they are).
    void openDataSets();
    // After a run, which writes the slots' working values and the switches
    // on its own connection: each open data set reads its rows again, keeping
    // its order and current row. A row still being edited keeps its set as it is.
    void reloadDataSets();

    // "&1.停用本班" / "&2.起用本班": marks every slot of the current row's shift
    // (bcm compared exactly) with "X" or the empty text, in the data set's
    // current order; the cursor is left on the last row.
    void switchShiftOff();
    void switchShiftOn();

    // Refused during an analysis and on a read-only file, before anything is asked.
    EmptyingPlan describeEmptying();
    static QString emptyingQuestion(const EmptyingPlan& plan);
    // "清空考勤库数据", once answered: a backup of the whole database, then
    // kqk, kqkend and kqkday emptied together or not at all, under one write
    // lock; no backup, nothing emptied. The main window's lists are closed
    // until the next import. Returns the backup's path.
    QString emptyAttendanceTables();

private:
    void markShift(const char* mark);
    Session& m_session;
};
