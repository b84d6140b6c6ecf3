#include "session/backgroundjob.h"
#include "session/batchingpanel.h"
#include "store/database.h"
#include "store/errors.h"
#include <QThread>

namespace {

class Control : public JobControl {
public:
    Control(BatchingPanel& panel, const std::atomic<bool>& stop) : m_panel(panel), m_stop(stop) {}
    ProgressPanel& panel() override { return m_panel; }
    bool stopRequested() const override { return m_stop.load(std::memory_order_relaxed); }

private:
    BatchingPanel& m_panel;
    const std::atomic<bool>& m_stop;
};

} // namespace

BackgroundJob::BackgroundJob(QString databasePath, Work work, QObject* parent)
    : QObject(parent), m_path(std::move(databasePath)), m_work(std::move(work))
{
}

BackgroundJob::~BackgroundJob()
{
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
    Control control(panel, m_stop);
    QString error;
    bool stopped = false;
    try {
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
    panel.flush();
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
