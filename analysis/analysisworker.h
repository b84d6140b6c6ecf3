#pragma once
#include "analysis/employeerun.h"
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <atomic>

Q_DECLARE_METATYPE(RunOutcome)

// Runs employees' analyses on its own thread and connection. The window hears
// of it only through queued signals: the panel at most every 100 ms, each
// employee's start, and the end. A stop request is seen between days.
class AnalysisWorker : public QObject {
    Q_OBJECT
public:
    AnalysisWorker(QString databasePath, std::vector<RunJob> jobs, AnalysisContext context)
        : m_path(std::move(databasePath)), m_jobs(std::move(jobs)), m_context(std::move(context)) {}

    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    // The whole job list, on the calling thread.
    void run();

signals:
    // cleared: the panel was emptied before these lines; visible: as it is now.
    void panelUpdate(bool cleared, const QStringList& lines, bool visible);
    void employeeStarted(int n, int total);
    void finished(const RunOutcome& last, int lastRow, const QString& error);

private:
    QString m_path;
    std::vector<RunJob> m_jobs;
    AnalysisContext m_context;
    std::atomic<bool> m_stop{false};
};
