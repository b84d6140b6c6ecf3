/*
 * Runs the jobs on the worker's own thread and connection, passing everything to the window
 * through the worker's signals: panel lines through BatchingPanel's callback as panelUpdate, each
 * employee's start, and at the end finished with the result and any error text. The stop flag is
 * read relaxed, as the run asks before each day.
 */
#include "analysis/analysisworker.h"
#include "session/batchingpanel.h"
#include "store/database.h"
#include "store/errors.h"

namespace {

class WorkerProgress : public RunProgress {
public:
    WorkerProgress(AnalysisWorker& worker, std::atomic<bool>& stop)
        : m_worker(worker),
          m_panel([&worker](bool cleared, const QStringList& lines, bool visible, const QString&) {
              emit worker.panelUpdate(cleared, lines, visible);
          }),
          m_stop(stop)
    {
    }
    ProgressPanel& panel() override { return m_panel; }
    void employeeStarted(int n, int total) override { emit m_worker.employeeStarted(n, total); }
    bool stopRequested() override { return m_stop.load(std::memory_order_relaxed); }
    void flush() { m_panel.flush(); }

private:
    AnalysisWorker& m_worker;
    BatchingPanel m_panel;
    std::atomic<bool>& m_stop;
};

} // namespace

void AnalysisWorker::run()
{
    WorkerProgress progress(*this, m_stop);
    RunResult result;
    QString error;
    try {
        auto db = Database::open(m_path, Database::OpenMode::OpenExisting);
        AnalysisRun::run(*db, m_jobs, m_settings, progress, result);
    } catch (const TvError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Flushed before finished so lines the panel still holds reach the window ahead of the end.
    progress.flush();
    emit finished(result, error);
}
