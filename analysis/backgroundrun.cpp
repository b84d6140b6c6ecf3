/*
 * Starts a run on a worker thread, takes its end back on the GUI thread, and copies the run's slot
 * and switch values into the open data sets. startInBackground sets m_runActive and
 * backgroundEnded clears it after joining the thread; waitForIdle spins the event loop on that
 * flag so the queued end can arrive. The show functions match rows by rowid and skip any the data
 * set no longer holds.
 */
#include "analysis/analysisengine.h"
#include "analysis/analysisworker.h"
#include <QCoreApplication>
#include <QThread>
#include <map>

namespace {

// Row index of each record of a data set, by rowid.
std::map<qint64, int> rowsById(const DataSet& ds)
{
    std::map<qint64, int> rows;
    if (ds.isOpen())
        for (int i = 0; i < ds.recordCount(); ++i) rows[ds.rowIdAt(i)] = i;
    return rows;
}

} // namespace

// The run takes a copy of the context now; a click in the punch grid or the
// lists meanwhile changes the window's context, not the run's.
void AnalysisEngine::startInBackground(std::vector<RunJob> jobs)
{
    // Set before the thread exists, so a waitForIdle called right after already waits.
    m_runActive = true;
    setRunning(true);
    suspendDisplay();
    m_worker = new AnalysisWorker(m_session.databasePath(), std::move(jobs), ctx);
    ProgressPanel& panel = m_session.progress();
    connect(m_worker, &AnalysisWorker::panelUpdate, this,
            [this, &panel](bool cleared, const QStringList& lines, bool visible) {
                // A stopped run goes on writing into the hidden panel.
                if (visible && !m_stopped && !panel.isVisible()) panel.showPanel();
                if (cleared) panel.clear();
                for (const QString& l : lines) panel.addLine(l);
                if (!visible || m_stopped) panel.hidePanel();
            },
            Qt::QueuedConnection);
    connect(m_worker, &AnalysisWorker::employeeStarted, this, &AnalysisEngine::employeeStarted, Qt::QueuedConnection);
    connect(m_worker, &AnalysisWorker::finished, this, &AnalysisEngine::backgroundEnded, Qt::QueuedConnection);
    AnalysisWorker* worker = m_worker;
    m_thread = QThread::create([worker] { worker->run(); });
    m_thread->start();
}

void AnalysisEngine::backgroundEnded(const RunOutcome& last, int lastRow, const QString& error)
{
    // finished is emitted as run() returns, so the wait is short; the thread must be joined before
    // it and the worker are deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    delete m_worker;
    m_worker = nullptr;
    takeOutcome(last);
    if (!error.isEmpty()) {
        // On an error the slot data set, and the switch set when open, are read again from the
        // file.
        m_session.slotSet().reopen();
        if (m_session.switchSet().isOpen()) m_session.switchSet().reopen();
    }
    m_runActive = false;
    returnToIdle();
    // The list shows the employee analysed last, as a run of each in turn leaves it.
    DataSet& list = m_session.employeeList();
    // With 3 records, a lastRow of 5 or of -1 (no job started) leaves the current row as it is.
    if (list.isOpen() && lastRow >= 0 && lastRow < list.recordCount() && lastRow != list.currentRow())
        list.moveTo(lastRow);
    m_session.refreshPunchList();
    if (!error.isEmpty()) emit failed(error);
    emit idle();
}

void AnalysisEngine::waitForIdle()
{
    while (m_runActive) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents delivers the queued finished, which clears the flag, so the sleep is
        // skipped once it has.
        if (m_runActive) QThread::msleep(1);
    }
}

// The slot data set shows what the run left: the values, and matching's order.
void AnalysisEngine::showSlotsInDataSet(const RunOutcome& out)
{
    DataSet& ds = m_session.slotSet();
    if (!ds.isOpen()) return;
    const std::map<qint64, int> rows = rowsById(ds);
    const int cols[4] = {ds.fieldIndex(QStringLiteral("x")), ds.fieldIndex(QStringLiteral("bz")),
                         ds.fieldIndex(QStringLiteral("cz")), ds.fieldIndex(QStringLiteral("cz1"))};
    // perm lists current row indices in their new order: the run's slotOrder first, then each row
    // it did not name, in present order.
    std::vector<int> perm;
    std::vector<bool> placed(ds.recordCount(), false);
    for (int i : out.slotOrder) {
        const SlotRow& s = out.slotRows[i];
        auto it = rows.find(s.rowid);
        if (it == rows.end()) continue;
        const Value now[4] = {Value(s.x), Value(s.bz), Value(s.cz), Value(s.cz1)};
        for (int k = 0; k < 4; ++k)
            if (!(ds.valueAt(it->second, cols[k]) == now[k])) ds.assumeStored(it->second, cols[k], now[k]);
        perm.push_back(it->second);
        placed[it->second] = true;
    }
    for (int r = 0; r < ds.recordCount(); ++r)
        if (!placed[r]) perm.push_back(r);
    bool moved = false;
    // For example, perm {0,1,2} is the identity and skips reorder, while {2,0,1} sets moved.
    for (size_t i = 0; i < perm.size(); ++i) moved = moved || perm[i] != int(i);
    if (moved) ds.reorder(perm, QStringLiteral("cz ASC"));
}

void AnalysisEngine::showSwitchesInDataSet(const RunOutcome& out)
{
    DataSet& switches = m_session.switchSet();
    if (!switches.isOpen()) return;
    const std::map<qint64, int> shown = rowsById(switches);
    const int cKg = switches.fieldIndex(QStringLiteral("k_g"));
    for (const SwitchRow& r : out.switches) {
        auto it = shown.find(r.rowid);
        // cKg below zero means the set has no k_g field, and nothing is set.
        if (it != shown.end() && cKg >= 0 && !(switches.valueAt(it->second, cKg) == r.kg))
            switches.assumeStored(it->second, cKg, r.kg);
    }
}
