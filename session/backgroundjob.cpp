/*
 * Runs a window's long work on a worker thread with its own connection to the database file and
 * reports back to the GUI thread. run() wraps the panel and the stop flag in a Control, so that
 * panel lines and step counts go out as queued signals. When the work returns or throws, run()
 * flushes the panel and queues ended(). ended() joins and deletes the thread, clears m_running and
 * emits finished, so isRunning() stays true until the GUI thread has handled the end.
 */
#include "session/backgroundjob.h"
#include "session/batchingpanel.h"
#include "store/database.h"
#include "store/errors.h"
#include <QElapsedTimer>
#include <QThread>

namespace {

class Control : public JobControl {
public:
    using Steps = std::function<void(qint64 done, qint64 total)>;
    Control(BatchingPanel& panel, const std::atomic<bool>& stop, Steps steps)
        : m_panel(panel), m_stop(stop), m_steps(std::move(steps))
    {
        m_clock.start();
    }
    ProgressPanel& panel() override { return m_panel; }
    bool stopRequested() const override { return m_stop.load(std::memory_order_relaxed); }
    // Work may count every row: the window hears of it some twenty times a
    // second, and always of a new total and of the end.
    void steps(qint64 done, qint64 total) override
    {
        // Drops a call only when the total is unchanged, the work is not at its end, and less than
        // 50 ms have passed. With total 1000, done 400 at 20 ms is dropped, while done 1000 always
        // passes.
        if (total == m_total && done != total && m_clock.elapsed() < 50) return;
        m_total = total;
        m_clock.restart();
        m_steps(done, total);
    }

private:
    BatchingPanel& m_panel;
    const std::atomic<bool>& m_stop;
    Steps m_steps;
    QElapsedTimer m_clock;
    // Starting at -1 means a first call with any other total is passed on.
    qint64 m_total = -1;
};

} // namespace

BackgroundJob::BackgroundJob(QString databasePath, Work work, QObject* parent)
    : QObject(parent), m_path(std::move(databasePath)), m_work(std::move(work))
{
}

BackgroundJob::~BackgroundJob()
{
    // Set before waiting, so work that checks stopRequested() ends and the wait can return.
    m_stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void BackgroundJob::start()
{
    m_running = true;
    m_thread = QThread::create([this] { run(); });
    m_thread->start();
}

void BackgroundJob::run()
{
    BatchingPanel panel([this](bool cleared, const QStringList& lines, bool visible, const QString& progress) {
        QMetaObject::invokeMethod(this, [=, this] { emit panelUpdate(cleared, lines, visible, progress); }, Qt::QueuedConnection);
    });
    Control control(panel, m_stop, [this](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(this, [=, this] { emit stepsDone(done, total); }, Qt::QueuedConnection);
    });
    QString error;
    bool stopped = false;
    try {
        // A fresh connection on this thread, opened only if the file exists; its failure is caught
        // below like any failure of the work.
        auto db = Database::open(m_path, Database::OpenMode::OpenExisting);
        m_work(*db, control);
    } catch (const WorkStopped& e) {
        error = e.message();
        stopped = true;
    } catch (const TvError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Sends lines still held back by the panel's 100 ms batching before the end is reported.
    panel.flush();
    // Queued, so ended() runs on the GUI thread, where wait() returns as soon as run() has
    // returned.
    QMetaObject::invokeMethod(this, [=, this] { ended(error, stopped); }, Qt::QueuedConnection);
}

void BackgroundJob::ended(const QString& error, bool stopped)
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_running = false;
    emit finished(error, stopped);
}
