/*
 * Works the settings window's commands on the session's slot and switch data sets and its
 * database. The slot and switch commands move the slot data set's cursor and post row by row.
 * Emptying takes two steps: describeEmptying counts the rows and names the backup folder for the
 * question, then emptyAttendanceTables, once the question is answered, backs up and deletes inside
 * one transaction.
 */
#include "settings/shiftsettings.h"
#include "session/dayshifts.h"
#include "session/session.h"
#include "settings/slotrules.h"
#include "store/backup.h"
#include <QDir>

namespace {

// Bound grids follow once at the end instead of at every row.
class ControlsDisabled {
public:
    // Controls stay off for the guard's lifetime, and the destructor turns them back on even when
    // a post throws.
    explicit ControlsDisabled(DataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_ds;
};

} // namespace

ShiftSettings::ShiftSettings(Session& session) : m_session(session)
{
    SlotRules::installSlotTimeCheck(m_session.slotSet());
}

void ShiftSettings::openDataSets()
{
    // db() is called first so the connection exists before the sets open.
    m_session.db();
    if (!m_session.slotSet().isOpen()) m_session.slotSet().open();
    if (!m_session.switchSet().isOpen()) m_session.switchSet().open();
}

void ShiftSettings::reloadDataSets()
{
    // Sets with unposted changes are skipped, so a refresh never throws away a row being edited.
    for (DataSet* ds : {&m_session.slotSet(), &m_session.switchSet()})
        if (ds->isOpen() && !ds->hasPendingChanges()) ds->refresh();
}

void ShiftSettings::switchShiftOff() { markShift("X"); }

void ShiftSettings::switchShiftOn() { markShift(""); }

void ShiftSettings::markShift(const char* mark)
{
    m_session.requireIdle();
    DataSet& ds = m_session.slotSet();
    // The shift is read from the current row before the walk moves the cursor away from it.
    const QString shift = ds.text(QStringLiteral("bcm"));
    ControlsDisabled quiet(ds);
    // A failing post stops the walk; rows already marked keep their mark.
    for (ds.first(); !ds.eof(); ds.next()) {
        // The comparison is exact, so rows whose bcm differs only by spaces or case are left
        // alone.
        if (ds.text(QStringLiteral("bcm")) != shift) continue;
        ds.edit();
        ds.setValue(QStringLiteral("x"), Value(QString::fromUtf8(mark)));
        ds.post();
    }
}

EmptyingPlan ShiftSettings::describeEmptying()
{
    m_session.requireIdle();
    Database& db = m_session.db();
    db.requireWritable();
    return {db.scalar(QStringLiteral("select count(*) from kqk")).toInt(),
            db.scalar(QStringLiteral("select count(*) from kqkend")).toInt(), Backup::folderFor(db.path())};
}

QString ShiftSettings::emptyingQuestion(const EmptyingPlan& plan)
{
    return QStringLiteral("确定清空考勤库数据吗？\n将删除 kqk 中的 %1 条打卡记录和备用库（kqkend）中的 %2 条记录。\n"
                          "删除前先把整个数据库备份到文件夹“%3”。")
        .arg(plan.working)
        .arg(plan.archived)
        .arg(QDir::toNativeSeparators(plan.backupFolder));
}

QString ShiftSettings::emptyAttendanceTables()
{
    m_session.requireIdle();
    Database& db = m_session.db();
    db.requireWritable();
    Transaction tx(db);
    // The backup is written inside the transaction, before the deletes, so it holds the data being
    // removed; a failing backup throws before anything is deleted.
    const QString backup = Backup::writeToFolder(db);
    m_session.execCommand(QStringLiteral("delete from kqk"));
    m_session.execCommand(QStringLiteral("delete from kqkend"));
    m_session.execCommand(QStringLiteral("delete from kqkday"));
    DayShifts::removeAll(db);
    tx.commit();
    // The lists are closed only after the commit, so after a failure they stay open.
    m_session.closeLists();
    return backup;
}
