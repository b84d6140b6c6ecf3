#pragma once
#include "analysis/analysisrun.h"
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <atomic>

Q_DECLARE_METATYPE(RunResult)

// The window's run on a thread of its own with its own connection. The
// window hears of it only through queued signals: the panel at most every
// 100 ms, each employee's start, and the end.
class AnalysisWorker : public QObject {
    Q_OBJECT
public:
    AnalysisWorker(QString databasePath, std::vector<RunJob> jobs, RunSettings settings)
        : m_path(std::move(databasePath)), m_jobs(std::move(jobs)), m_settings(settings) {}

    void requestStop() { m_stop = true; }
    // Opens the file and runs the jobs, on the calling thread.
    void run();

signals:
    // cleared: the panel was emptied before these lines; visible: as it is now.
    void panelUpdate(bool cleared, const QStringList& lines, bool visible);
    void employeeStarted(int n, int total);
    void finished(const RunResult& result, const QString& error);

private:
    QString m_path;
    std::vector<RunJob> m_jobs;
    RunSettings m_settings;
    std::atomic<bool> m_stop{false};
};
