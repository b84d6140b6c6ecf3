#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include "store/workcheck.h"
#include <atomic>
#include <functional>

class Database;
class ProgressPanel;
class QThread;

// What long work sees of the job it runs in: the panel for its lines, where
// to count its steps (the window's bar), and whether the user asked it to stop.
class JobControl {
public:
    virtual ~JobControl() = default;
    virtual ProgressPanel& panel() = 0;
    virtual bool stopRequested() const = 0;
    // done of total; total 0 when not known (the bar only moves).
    virtual void steps(qint64 done, qint64 total) = 0;
    WorkCheck check()
    {
        return WorkCheck([this] { return stopRequested(); }, [this](qint64 done, qint64 total) { steps(done, total); });
    }
};

// Long work of a window (an import, a move-out, an export) on a thread of
// its own with a connection of its own to the file, so that the window
// paints and answers meanwhile. Its panel lines come to the GUI thread
// through queued signals; stop() asks the work to end at its next check.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // Runs on the worker thread; throws to fail (WorkStopped when it stopped).
    using Work = std::function<void(Database& db, JobControl& job)>;

    BackgroundJob(QString databasePath, Work work, QObject* parent = nullptr);
    // Stops the work and waits for it.
    ~BackgroundJob() override;

    void start();
    void stop() { m_stop = true; }
    bool isRunning() const { return m_running; }
    bool stopRequested() const { return m_stop; }

signals:
    void panelUpdate(bool cleared, const QStringList& lines, bool visible, const QString& progress);
    // error is empty when the work ended well; stopped when it ended on a stop.
    // How far the work has come: a few times a second at most.
    void stepsDone(qint64 done, qint64 total);
    void finished(const QString& error, bool stopped);

private:
    void run();
    void ended(const QString& error, bool stopped);

    QString m_path;
    Work m_work;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
};
