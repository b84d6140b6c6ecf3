#include "analysis/analysisengine.h"
#include "analysis/analysisworker.h"
#include "store/errors.h"
#include <QCoreApplication>
#include <QThread>

// A run inside the call: its lines go straight to the session's panel, and
// a stop asked meanwhile (from a slot of employeeStarted) is seen before the next day.
class AnalysisEngine::InlineProgress : public RunProgress {
public:
    explicit InlineProgress(AnalysisEngine& engine) : m_engine(engine) {}
    ProgressPanel& panel() override { return m_engine.m_session.progress(); }
    void employeeStarted(int n, int total) override { emit m_engine.employeeStarted(n, total); }
    bool stopRequested() override { return m_engine.m_stopped; }

private:
    AnalysisEngine& m_engine;
};

AnalysisEngine::AnalysisEngine(Session& session, QObject* parent) : QObject(parent), m_session(session)
{
    qRegisterMetaType<RunResult>();
}

AnalysisEngine::~AnalysisEngine()
{
    if (m_worker) m_worker->requestStop();
    if (m_thread) m_thread->wait();
    delete m_thread;
    delete m_worker;
    if (m_running) m_session.setAnalysing(false);
}

void AnalysisEngine::setCaption(const QString& c)
{
    m_caption = c;
    emit captionChanged(c);
}

void AnalysisEngine::toggleRun()
{
    if (!m_running) start({selectedJob()});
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
    m_running = running;
    m_session.setAnalysing(running);
    setCaption(running ? QStringLiteral("停止分析") : QStringLiteral("开始分析"));
    emit runningChanged(running);
}

RunJob AnalysisEngine::selectedJob()
{
    return {m_session.selection().employeeNo, m_session.punchList().param(QStringLiteral("dd")),
            m_session.employeeList().currentRow()};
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

// A slot or switch row left in edit is saved (and checked) rather than lost.
void AnalysisEngine::prepareDataSets()
{
    if (m_session.slotSet().hasPendingChanges()) m_session.slotSet().post();
    if (m_session.switchSet().hasPendingChanges()) m_session.switchSet().post();
}

void AnalysisEngine::start(std::vector<RunJob> jobs)
{
    m_session.requireIdle(); // an import or a move-out under way
    Database& db = m_session.db();
    prepareDataSets();
    const RunSettings settings = RunSettings::read(db);
    m_stopped = false;
    setRunning(true);
    suspendDisplay();
    // A file that cannot be written fails at once, as the command line says it.
    if (m_background && !db.isReadOnly()) runOnWorker(std::move(jobs), settings);
    else runInline(jobs, settings);
}

void AnalysisEngine::stop()
{
    m_stopped = true;
    if (m_worker) m_worker->requestStop();
    // The run ends at its next check; the window stays busy until it has.
    setCaption(QStringLiteral("开始分析"));
    m_session.progress().hidePanel();
}

void AnalysisEngine::runInline(const std::vector<RunJob>& jobs, const RunSettings& settings)
{
    InlineProgress progress(*this);
    RunResult result;
    try {
        AnalysisRun::run(m_session.db(), jobs, settings, progress, result);
    } catch (...) {
        runEnded(result);
        throw;
    }
    runEnded(result);
}

void AnalysisEngine::runOnWorker(std::vector<RunJob> jobs, const RunSettings& settings)
{
    m_worker = new AnalysisWorker(m_session.databasePath(), std::move(jobs), settings);
    ProgressPanel& panel = m_session.progress();
    connect(m_worker, &AnalysisWorker::panelUpdate, this,
            [this, &panel](bool cleared, const QStringList& lines, bool visible) {
                // A stopped run goes on writing into the hidden panel.
                if (visible && !m_stopped && !panel.isVisible()) panel.showPanel();
                if (cleared) panel.clear();
                for (const QString& l : lines) panel.addLine(l);
                if (!visible || m_stopped) panel.hidePanel();
            },
            Qt::QueuedConnection);
    connect(m_worker, &AnalysisWorker::employeeStarted, this, &AnalysisEngine::employeeStarted, Qt::QueuedConnection);
    connect(m_worker, &AnalysisWorker::finished, this, &AnalysisEngine::workerEnded, Qt::QueuedConnection);
    AnalysisWorker* worker = m_worker;
    m_thread = QThread::create([worker] { worker->run(); });
    m_thread->start();
}

void AnalysisEngine::workerEnded(const RunResult& result, const QString& error)
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    delete m_worker;
    m_worker = nullptr;
    runEnded(result);
    if (!error.isEmpty()) emit failed(error);
    emit idle();
}

// The window shows where the run ended: the employee analysed last in the
// list, and that employee's last analysed day as the selection's day.
void AnalysisEngine::runEnded(const RunResult& result)
{
    m_lastRun = result;
    m_stopped = result.stopped;
    if (result.lastDay) {
        Selection& s = m_session.selection();
        s.dept = result.lastDay->dept;
        s.name = result.lastDay->name;
        s.day = result.lastDay->day;
    }
    setRunning(false);
    resumeDisplay();
    m_session.progress().hidePanel();
    DataSet& list = m_session.employeeList();
    if (list.isOpen() && result.lastRow >= 0 && result.lastRow < list.recordCount() && result.lastRow != list.currentRow())
        list.moveTo(result.lastRow);
    m_session.refreshPunchList();
}

void AnalysisEngine::waitForIdle()
{
    while (m_thread) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (m_thread) QThread::msleep(1);
    }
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
    m_session.selection().employeeNo = ygbh;
    start({selectedJob()});
}

void AnalysisEngine::analyseAll()
{
    m_session.requireIdle();
    if (!m_session.employeeList().isOpen()) m_session.openLists();
    start(allJobs());
}
