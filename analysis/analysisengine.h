#pragma once
#include "analysis/employeerun.h"
#include "session/session.h"
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AnalysisWorker;
class QThread;

// The analysis button and "分析全部人员": starts and stops runs, and shows
// what a run leaves in the session's data sets and context. A run works from
// its own copy of the context, taken when it starts. In the foreground (the
// command line, tests) a run happens inside the call; in the background (the
// window) it runs on a thread with its own connection and reports through
// queued signals, and the call returns at once.
class AnalysisEngine : public QObject {
    Q_OBJECT
public:
    explicit AnalysisEngine(Session& session, QObject* parent = nullptr);
    ~AnalysisEngine() override;

    void setBackground(bool on) { m_background = on; }
    bool isBackground() const { return m_background; }

    // The start/stop toggle of the analysis button.
    void toggleRun();
    // Complete runs for every entry of the employee list, in order; stops when
    // a run is stopped. progress(n, N) is told before each employee.
    void analyseAll(const std::function<void(int n, int total)>& progress = {});
    // One complete run for the employee list's first entry with this number.
    void analyseEmployee(const QString& ygbh);
    // Waits for a background run to end (tests, closing the window).
    void waitForIdle();

    bool isRunning() const { return m_runActive; }
    bool wasStopped() const { return m_stopped; }
    QString caption() const { return m_caption; }

    // Single steps on the session's connection, for tests that drive one
    // routine: eligibility, the day window, shift choice and the evaluators.
    void applyEligibility();
    void buildDayWindow();
    void chooseShift();
    void evaluateFirstOnDuty();
    void evaluateThirdOnDuty();
    void evaluateOnlySlot();
    void evaluateSecondOffDuty();
    void evaluateLastOffDuty();
    void evaluateOvernightOffDuty();

signals:
    void captionChanged(const QString& caption);
    void runningChanged(bool running);
    void employeeStarted(int n, int total);
    // A background run ended with an error; the window shows it.
    void failed(const QString& message);
    void idle();

private:
    void setCaption(const QString& c);
    void setRunning(bool running);
    void start();
    void stop();
    void suspendDisplay();
    void resumeDisplay();
    void returnToIdle();
    void prepareDataSets();
    void runInForeground(const RunJob& job);
    void startInBackground(std::vector<RunJob> jobs);
    void backgroundEnded(const RunOutcome& last, int lastRow, const QString& error);
    void takeOutcome(const RunOutcome& out);
    void showSlotsInDataSet(const RunOutcome& out);
    void showSwitchesInDataSet(const RunOutcome& out);
    RunJob currentJob();
    std::vector<RunJob> allJobs();
    template <class Step> void singleStep(Step step, bool writeSwitches = false);

    Session& m_session;
    AnalysisContext& ctx;
    QString m_caption = QStringLiteral("分析数据");
    bool m_displaySuspended = false;
    bool m_stopped = false;
    bool m_background = false;
    bool m_runActive = false;
    bool m_inBatch = false, m_batchPrepared = false; // a foreground run of every employee
    std::optional<RunJob> m_nextJob;
    QThread* m_thread = nullptr;
    AnalysisWorker* m_worker = nullptr;
};
