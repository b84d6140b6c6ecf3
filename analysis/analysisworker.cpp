#include "analysis/analysisworker.h"
#include "session/progresspanel.h"
#include "store/database.h"
#include "store/errors.h"
#include <QElapsedTimer>

namespace {

// Gathers panel lines and hands them on at most every 100 ms, so that a long
// run's lines cost the window less than the analysis itself.
class BatchingPanel : public ProgressPanel {
public:
    explicit BatchingPanel(AnalysisWorker& worker) : m_worker(worker) { m_clock.start(); }
    void showPanel() override { m_visible = true; }
    void hidePanel() override { m_visible = false; }
    void clear() override
    {
        m_cleared = true;
        m_pending.clear();
    }
    void addLine(const QString& line) override
    {
        m_pending << line;
        if (m_clock.elapsed() >= 100) flush();
    }
    void flush()
    {
        emit m_worker.panelUpdate(m_cleared, m_pending, m_visible);
        m_cleared = false;
        m_pending.clear();
        m_clock.restart();
    }

private:
    AnalysisWorker& m_worker;
    QElapsedTimer m_clock;
    QStringList m_pending;
    bool m_cleared = false, m_visible = false;
};

class WorkerProgress : public RunProgress {
public:
    WorkerProgress(AnalysisWorker& worker, std::atomic<bool>& stop) : m_worker(worker), m_panel(worker), m_stop(stop) {}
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
    progress.flush();
    emit finished(result, error);
}
