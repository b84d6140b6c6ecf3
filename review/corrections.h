#pragma once
#include "review/correctiontarget.h"
#include "store/datetime.h"

class Database;

// The ten numbered corrections of analysed punches, written straight to kqk.
// Each takes the database and what it acts on; the window and the command
// line each translate a click or an argument into the target. The commands
// that change several rows, and the removal of rows marked "del" that closes
// them, run in one transaction: a failure leaves kqk as it was.
class Corrections {
public:
    explicit Corrections(Database& db) : m_db(db) {}

    void cancelRow(const CorrectionTarget& t);     // "&0.取消本条分析"
    void markNormal(const CorrectionTarget& t);    // "&1.正常"
    void markLate(const CorrectionTarget& t);      // "&2.迟到"
    void markEarly(const CorrectionTarget& t);     // "&3.早退"
    void deleteRow(const CorrectionTarget& t);     // "&4.删除"
    // "&5.未打卡" on the target's day at 08:08:08; insertedRow() names the new row.
    void insertMissing(const CorrectionTarget& t);
    qint64 insertedRow() const { return m_inserted; }
    void cancelDay(const CorrectionTarget& t);     // "&7.本日分析不对"
    void dayNormal(const CorrectionTarget& t);     // "&8.本日打卡正常"
    void cancelPerson(const CorrectionTarget& t);  // "&9.取消此人所有分析"

    // "&6.补卡": the day the make-up window's calendar moves to, from a nyr text.
    static DateTime makeupDate(const QString& nyr);

private:
    struct Marks;
    enum class Scope { Row, Day, Person };
    template <class Change> void changeRows(const CorrectionTarget& t, Scope scope, Change change);
    void markRow(qint64 row, const QString& bz, bool handMarked);

    Database& m_db;
    qint64 m_inserted = -1;
};
