/*
 * Runs one export at a time on a BackgroundJob. Starting disables the window's export buttons and
 * shows a busy bar and a stop button. The job's finished signal hides the bar and the stop button,
 * enables the buttons again and reports the outcome. A null m_job is what marks the helper as
 * idle.
 */
#include "widgets/backgroundexport.h"
#include "widgets/dialogs.h"
#include "widgets/stepsbar.h"
#include "session/backgroundjob.h"
#include "store/errors.h"
#include <QCoreApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>

BackgroundExport::BackgroundExport(QWidget* window, QString databasePath, std::vector<QPushButton*> exportButtons)
    : QObject(window), m_window(window), m_databasePath(std::move(databasePath)), m_buttons(std::move(exportButtons))
{
    m_bar = new QProgressBar(window);
    // A range of 0 to 0 makes the bar a busy indicator until steps arrive.
    m_bar->setRange(0, 0);
    m_bar->setFixedWidth(140);
    m_bar->setTextVisible(false);
    m_bar->hide();
    m_stop = new QPushButton(QStringLiteral("停止"), window);
    m_stop->setObjectName(QStringLiteral("exportStop"));
    m_stop->hide();
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_job) m_job->stop();
    });
}

void BackgroundExport::start(const QString& path, const QString& done, Write write)
{
    startOnConnection(path, done, [write](Database&, const QString& to, const WorkCheck& check) { write(to, check); });
}

void BackgroundExport::startOnConnection(const QString& path, const QString& done, WriteFromDatabase write)
{
    if (m_job) throw CommandRefused(QStringLiteral("正在导出，请等导出完成或停止后再导出。"));
    m_job = new BackgroundJob(
        m_databasePath,
        [path, write](Database& db, JobControl& job) { write(db, path, job.check()); }, this);
    connect(m_job, &BackgroundJob::stepsDone, this, [this](qint64 done, qint64 total) { showSteps(m_bar, done, total); });
    connect(m_job, &BackgroundJob::finished, this, [this, path, done](const QString& error, bool stopped) {
        // deleteLater is used because this handler runs from the job's own signal; clearing m_job
        // lets the next export start.
        m_job->deleteLater();
        m_job = nullptr;
        m_bar->hide();
        m_stop->hide();
        for (QPushButton* b : m_buttons) b->setEnabled(true);
        // A stopped export enables the buttons again but shows no message.
        if (stopped) return;
        if (!error.isEmpty()) Dialogs::showError(m_window, error);
        else if (!done.isEmpty()) Dialogs::showInfo(m_window, done.arg(QDir::toNativeSeparators(path)));
    });
    for (QPushButton* b : m_buttons) b->setEnabled(false);
    showSteps(m_bar, 0, 0);
    m_bar->show();
    m_stop->show();
    m_job->start();
}

// Runs events in slices of up to 20 ms until the finished handler clears m_job.
void BackgroundExport::waitForEnd()
{
    while (m_job) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}
