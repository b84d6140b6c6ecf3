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

} // namespace

void AnalysisWorker::run()
{
    BatchingPanel panel(*this);
    RunOutcome out;
    out.context = m_context;
    int lastRow = -1;
    QString error;
    try {
        auto db = Database::open(m_path, Database::OpenMode::OpenExisting);
        EmployeeRun run(*db, panel, [this] { return !m_stop.load(); });
        AnalysisContext context = m_context;
        for (size_t i = 0; i < m_jobs.size(); ++i) {
            const RunJob& job = m_jobs[i];
            if (m_jobs.size() > 1) emit employeeStarted(int(i) + 1, int(m_jobs.size()));
            lastRow = job.listRow;
            context.CurrentEmployeeNo = job.employee;
            run.run(job.employee, context, job.postPassEmployee, out);
            context = out.context;
            if (out.stopped) break;
        }
    } catch (const TvError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    panel.flush();
    emit finished(out, lastRow, error);
}
