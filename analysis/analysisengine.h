#pragma once
#include "analysis/analysisrun.h"
#include "session/session.h"
#include <QObject>
#include <QString>
#include <vector>

class AnalysisWorker;
class QThread;

// The analysis button and "分析全部人员": starts and stops runs, and shows
// their end in the session's lists and selection. Every run goes through
// AnalysisRun::run: inside the call on the command line and in tests, on a
// worker thread with its own connection in the window, where the call
// returns at once and the end comes through a queued signal.
class AnalysisEngine : public QObject {
    Q_OBJECT
public:
    explicit AnalysisEngine(Session& session, QObject* parent = nullptr);
    ~AnalysisEngine() override;

    void setBackground(bool on) { m_background = on; }
    bool isBackground() const { return m_background; }

    // The start/stop toggle of the analysis button: a run for the selected employee.
    void toggleRun();
    // One run of every entry of the employee list, in order.
    void analyseAll();
    // A run for the employee list's first entry with this number.
    void analyseEmployee(const QString& ygbh);
    // Waits for a background run to end (tests, closing the window).
    void waitForIdle();

    bool isRunning() const { return m_running; }
    // The last run ended on a stop request (while it runs: a stop was asked).
    bool wasStopped() const { return m_stopped; }
    QString caption() const { return m_caption; }
    // How the last run ended: its employees and days among it.
    const RunResult& lastRun() const { return m_lastRun; }

signals:
    void captionChanged(const QString& caption);
    void runningChanged(bool running);
    void employeeStarted(int n, int total);
    // A background run ended with an error; the window shows it.
    void failed(const QString& message);
    void idle();

private:
    class InlineProgress;

    void setCaption(const QString& c);
    void setRunning(bool running);
    void start(std::vector<RunJob> jobs);
    void stop();
    void suspendDisplay();
    void resumeDisplay();
    void prepareDataSets();
    void runInline(const std::vector<RunJob>& jobs, const RunSettings& settings);
    void runOnWorker(std::vector<RunJob> jobs, const RunSettings& settings);
    void workerEnded(const RunResult& result, const QString& error);
    void runEnded(const RunResult& result);
    RunJob selectedJob();
    std::vector<RunJob> allJobs();

    Session& m_session;
    RunResult m_lastRun;
    QString m_caption = QStringLiteral("分析数据");
    bool m_displaySuspended = false;
    bool m_stopped = false;
    bool m_background = false;
    bool m_running = false;
    QThread* m_thread = nullptr;
    AnalysisWorker* m_worker = nullptr;
};
