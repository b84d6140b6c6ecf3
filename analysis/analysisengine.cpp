#include "analysis/analysisengine.h"
#include "analysis/analysisworker.h"
#include "store/errors.h"
#include <QThread>

AnalysisEngine::AnalysisEngine(Session& session, QObject* parent)
    : QObject(parent), m_session(session), ctx(session.context())
{
    qRegisterMetaType<RunOutcome>();
}

AnalysisEngine::~AnalysisEngine()
{
    if (m_worker) m_worker->requestStop();
    if (m_thread) m_thread->wait();
    delete m_thread;
    delete m_worker;
}

void AnalysisEngine::setCaption(const QString& c)
{
    m_caption = c;
    emit captionChanged(c);
}

void AnalysisEngine::toggleRun()
{
    if (ctx.AnalysisRunning == 0) start();
    else stop();
}

void AnalysisEngine::suspendDisplay()
{
    if (m_displaySuspended) return;
    m_session.slotSet().disableControls();
    m_session.punchList().disableControls();
    m_displaySuspended = true;
}

void AnalysisEngine::resumeDisplay()
{
    if (!m_displaySuspended) return;
    m_displaySuspended = false;
    m_session.slotSet().enableControls();
    m_session.punchList().enableControls();
    if (m_session.punchList().isOpen()) m_session.punchList().sort(QStringLiteral("dksj ASC"));
}

void AnalysisEngine::setRunning(bool running)
{
    ctx.AnalysisRunning = running ? 1 : 0;
    setCaption(running ? QStringLiteral("停止分析") : QStringLiteral("开始分析"));
    emit runningChanged(running);
}

void AnalysisEngine::returnToIdle()
{
    setRunning(false);
    resumeDisplay();
    m_session.progress().hidePanel();
}

RunJob AnalysisEngine::currentJob()
{
    if (m_nextJob) return *std::exchange(m_nextJob, std::nullopt);
    return {ctx.CurrentEmployeeNo, m_session.punchList().param(QStringLiteral("dd")), m_session.employeeList().currentRow()};
}

// A slot or switch row left in edit is saved (and checked) rather than lost.
void AnalysisEngine::prepareDataSets()
{
    m_session.db();
    if (m_inBatch && m_batchPrepared) return;
    m_batchPrepared = m_inBatch;
    if (m_session.slotSet().hasPendingChanges()) m_session.slotSet().post();
    if (m_session.switchSet().hasPendingChanges()) m_session.switchSet().post();
    m_session.slotSet().reopen();
}

void AnalysisEngine::start()
{
    m_stopped = false;
    // A file that cannot be written fails at once, as the command line says it.
    if (m_background && !m_session.db().isReadOnly()) {
        prepareDataSets();
        startInBackground({currentJob()});
        return;
    }
    setRunning(true);
    suspendDisplay();
    try { // the run's first pause comes before its first day
        runInForeground(currentJob());
    } catch (...) {
        returnToIdle();
        throw;
    }
    // Also after a stop: one handled in the first pause came before the suspension.
    resumeDisplay();
    if (ctx.AnalysisRunning != 0) setRunning(false);
}

void AnalysisEngine::stop()
{
    m_stopped = true;
    if (m_worker) {
        // The run ends at its next check; the window stays busy until it has.
        m_worker->requestStop();
        setCaption(QStringLiteral("开始分析"));
        m_session.progress().hidePanel();
        return;
    }
    setRunning(false);
    m_session.pause();
    resumeDisplay();
    m_session.progress().hidePanel();
}

// The run itself, on the session's connection; the session's pause hook runs
// at each of the run's checks, so that a test can click meanwhile.
void AnalysisEngine::runInForeground(const RunJob& job)
{
    prepareDataSets();
    EmployeeRun run(m_session.db(), m_session.progress(), [this] {
        m_session.pause();
        return ctx.AnalysisRunning != 0;
    });
    RunOutcome out;
    try {
        run.run(job.employee, ctx, job.postPassEmployee, out);
    } catch (const TvError&) {
        takeOutcome(out);
        m_session.slotSet().reopen();
        if (m_session.switchSet().isOpen()) m_session.switchSet().reopen();
        // The days finished before the failure show in the punch grid.
        if (m_session.punchList().isOpen() && !m_inBatch) m_session.refreshPunchList();
        throw;
    }
    takeOutcome(out);
    if (!m_inBatch) m_session.refreshPunchList();
}

// The members the run left; the run flag and the employee stay the window's.
void AnalysisEngine::takeOutcome(const RunOutcome& out)
{
    const int running = ctx.AnalysisRunning;
    const QString employee = ctx.CurrentEmployeeNo;
    const int grace = ctx.GraceMinutes, missing = ctx.MissingMinutes;
    ctx = out.context;
    ctx.AnalysisRunning = running;
    ctx.CurrentEmployeeNo = employee;
    ctx.GraceMinutes = grace;
    ctx.MissingMinutes = missing;
    if (!out.slotsTouched) return;
    showSlotsInDataSet(out);
    showSwitchesInDataSet(out);
}

void AnalysisEngine::analyseEmployee(const QString& ygbh)
{
    m_session.requireIdle();
    DataSet& list = m_session.employeeList();
    if (!list.isOpen()) m_session.openLists();
    // Without a copy of each entry: the list of a large file has thousands.
    const int found = list.findText(list.fieldIndex(QStringLiteral("ygbh")), ygbh);
    if (found < 0) throw CommandRefused(QStringLiteral("员工列表中没有编号 %1").arg(ygbh));
    list.moveTo(found);
    if (!m_session.punchList().isOpen()) m_session.refreshPunchList();
    ctx.CurrentEmployeeNo = ygbh;
    start();
}

std::vector<RunJob> AnalysisEngine::allJobs()
{
    DataSet& list = m_session.employeeList();
    const int col = list.fieldIndex(QStringLiteral("ygbh"));
    std::vector<RunJob> jobs;
    for (int i = 0; i < list.recordCount(); ++i) {
        const Value v = list.valueAt(i, col);
        jobs.push_back({v.toText(), v, i});
    }
    return jobs;
}

void AnalysisEngine::analyseAll(const std::function<void(int, int)>& progress)
{
    m_session.requireIdle();
    DataSet& list = m_session.employeeList();
    if (!list.isOpen()) m_session.openLists();
    if (m_background && !m_session.db().isReadOnly()) {
        m_stopped = false;
        prepareDataSets();
        startInBackground(allJobs());
        return;
    }
    // Each employee's run in turn, without moving the list: the list ends on
    // the employee analysed last, as moving it each time would leave it.
    const std::vector<RunJob> jobs = allJobs();
    int lastRow = -1;
    auto showLast = [&] {
        if (lastRow >= 0 && lastRow < list.recordCount() && lastRow != list.currentRow()) list.moveTo(lastRow);
        m_session.refreshPunchList();
    };
    m_inBatch = true;
    m_batchPrepared = false;
    try {
        for (size_t i = 0; i < jobs.size(); ++i) {
            if (progress) progress(int(i) + 1, int(jobs.size()));
            ctx.CurrentEmployeeNo = jobs[i].employee;
            m_nextJob = jobs[i];
            lastRow = jobs[i].listRow;
            start();
            if (m_stopped) break;
        }
    } catch (...) {
        m_inBatch = false;
        showLast();
        throw;
    }
    m_inBatch = false;
    showLast();
}
