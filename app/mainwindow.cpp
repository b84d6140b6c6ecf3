/*
 * Builds the main window: a ten-button toolbar, the employee and punch grids side by side, a
 * status bar, and a hidden memo serving as the session's progress panel. A first-use page covers
 * the punch grid while kqk is empty. The lists open only on first show, each step guarded so a
 * failure leaves the window usable. A background AnalysisEngine's signals drive the analysis
 * caption, the employee grid's enabled state, an analyse-all bar and outcome text; long jobs run
 * one at a time through BackgroundJob. Closing stops any job, closes each secondary window, and
 * then posts the punch grid's edits.
 */
#include "app/mainwindow.h"
#include "app/memopanel.h"
#include "app/firstusepage.h"
#include <QCloseEvent>
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "session/session.h"
#include "store/errors.h"
#include "analysis/analysisengine.h"
#include <QApplication>
#include "widgets/stepsbar.h"
#include <QProgressBar>
#include "archive/gui/moveoutaction.h"
#include "review/gui/punchgridreview.h"
#include "import/gui/importaction.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QCoreApplication>
#include "session/backgroundjob.h"
#include <utility>

MainWindow::MainWindow(Session& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("fkq"));
    setWindowTitle(QStringLiteral("Tallyvane Ver1.01 (build 7)"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(924, 608);
    // Centres the window on its screen's available area; with no screen it stays where it was
    // placed.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // These add to layout(), so the layout must exist first, and their order sets the placement
    // from top to bottom: toolbar, grids, status bar.
    buildToolbar();
    buildGrids();
    buildStatusBar();

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    // The memo is placed by fixed geometry outside the layout, so it floats over the grids, and it
    // stays hidden until the progress panel shows it.
    m_memo->setGeometry(280, 105, 281, 448);
    m_memo->setReadOnly(true);
    m_memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: black; color: white; }"));
    m_memo->hide();
    m_memoPanel = new MemoPanel(m_memo);
    // The session reports progress through this panel; the destructor detaches it before deleting
    // the panel.
    m_session.setProgressPanel(m_memoPanel);
    // Punch grid colours and click, its context menu, "删除人员".
    PunchGridReview::install(*this);

    // createSecondaryWindows uses mainWindow as the owner of the windows it makes, so this must be
    // set before that call.
    m_windows.mainWindow = this;

    // An empty database says what to do first, over the empty punch grid.
    m_firstUse = new FirstUsePage(m_session.databasePath(), this);
    // Stays hidden until updateFirstUse finds the list empty.
    m_firstUse->hide();
    connect(m_firstUse, &FirstUsePage::shiftsRequested, this, &MainWindow::showShiftSettings);
    connect(m_firstUse, &FirstUsePage::importRequested, this, &MainWindow::importData);
    // The filter keeps the page over the grid whenever the grid moves or resizes.
    m_punchGrid->installEventFilter(this);
    DataSet& employees = m_session.employeeList();
    // Opening, closing or resetting the employee list, and resetting the slot set, each re-run the
    // check, so the page follows every load without callers asking.
    for (auto signal : {&DataSet::opened, &DataSet::closed, &DataSet::reset})
        connect(&employees, signal, this, &MainWindow::updateFirstUse);
    connect(&m_session.slotSet(), &DataSet::reset, this, &MainWindow::updateFirstUse);

    // The analysis runs on a thread of its own; the window stays responsive.
    m_engine = new AnalysisEngine(m_session, this);
    m_engine->setBackground(true);
    // m_buttons[1] holds SpeedButton2, which buildToolbar gives the 分析数据 caption; from then on the
    // engine sets the caption.
    connect(m_engine, &AnalysisEngine::captionChanged, m_buttons[1], &QToolButton::setText);
    connect(m_engine, &AnalysisEngine::runningChanged, this, [this](bool running) {
        // Employees cannot be picked in the grid while a run is going.
        m_employeeGrid->setEnabled(!running);
        // A single-employee run reports its outcome here, while an analyse-all run leaves it to
        // reportAnalyseAllOutcome on idle. m_stopClicked was set by toggleAnalysis when the click
        // found a run already going.
        if (!running && !m_analysingAll)
            m_session.reportOutcome(m_stopClicked ? QStringLiteral("已停止分析") : QStringLiteral("已分析 1 人"));
    });
    connect(m_engine, &AnalysisEngine::failed, this, [this](const QString& m) {
        // Marks an analyse-all run as incomplete for its outcome line.
        m_runFailed = true;
        Dialogs::showError(this, m);
    });
    connect(m_engine, &AnalysisEngine::employeeStarted, this, [this](int n, int total) {
        // n is the number of the employee now starting; for example, 3 of 10 sets the bar to 3 of
        // 10 and the tooltip to "3 / 10".
        m_allStarted = n;
        m_allProgress->setRange(0, total);
        m_allProgress->setValue(n);
        m_allProgress->setToolTip(QStringLiteral("%1 / %2").arg(n).arg(total));
    });
    connect(m_engine, &AnalysisEngine::idle, this, [this] {
        // The report returns at once when no analyse-all run was started.
        m_allProgress->hide();
        reportAnalyseAllOutcome();
    });
}

MainWindow::~MainWindow()
{
    delete m_engine; // a run still going is stopped; its finished days stay
    // The panel is detached from the session before it is deleted, so the session keeps no pointer
    // to a freed panel.
    m_session.setProgressPanel(nullptr);
    delete m_memoPanel;
}

void MainWindow::buildToolbar()
{
    auto* strip = new QFrame(this);
    // A 49-pixel strip: the buttons span y 5 to 40 and the analyse-all bar spans y 41 to 48.
    strip->setFixedHeight(49);
    strip->setFrameShape(QFrame::StyledPanel);
    layout()->addWidget(strip);
    struct ButtonDef {
        const char* caption;
        const char* hint;
        int left;
        void (MainWindow::*slot)();
    };
    // Listed in on-screen order from left to right; left is each button's x position, 90 or 91
    // pixels apart for 80-pixel-wide buttons.
    const ButtonDef defs[10] = {
        {"导入数据", "从电子表格导入打卡信息", 8, &MainWindow::importData},
        {"班次设置", "班次设置与调整", 98, &MainWindow::showShiftSettings},
        {"补卡", "录入补卡信息", 189, &MainWindow::showMakeUp},
        {"分析数据", "电脑分析单人打卡信息", 280, &MainWindow::toggleAnalysis},
        {"刷新", nullptr, 371, &MainWindow::refreshPunches},
        {"生成报表", nullptr, 461, &MainWindow::showStatistics},
        {"考勤月报", "按月查看每人每天的考勤", 552, &MainWindow::showMonthSheet},
        {"移出数据", nullptr, 643, &MainWindow::moveOutData},
        {"查询", nullptr, 734, &MainWindow::showArchiveQuery},
        {"说明", nullptr, 825, &MainWindow::showHelp},
    };
    // numbers[i] is the SpeedButton number of the i-th button on screen. For example, the third
    // button, 补卡, is SpeedButton7 and is stored at m_buttons[6], so buttons are reached by number,
    // not by position.
    const int numbers[10] = {1, 4, 7, 2, 3, 5, 10, 6, 8, 9};
    for (int i = 0; i < 10; ++i) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(numbers[i]));
        b->setText(QString::fromUtf8(defs[i].caption));
        if (defs[i].hint) b->setToolTip(QString::fromUtf8(defs[i].hint));
        b->setGeometry(defs[i].left, 5, 80, 35);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, defs[i].slot);
        m_buttons[numbers[i] - 1] = b;
    }
    m_allProgress = new QProgressBar(strip);
    // Spans the strip under the buttons, 897 pixels from x 8, and is shown only while an
    // analyse-all run is going.
    m_allProgress->setGeometry(8, 41, 897, 7);
    m_allProgress->setTextVisible(false);
    m_allProgress->hide();
}

// Says how the last command ended: the progress panel of a short import
// only flashes, and an analysis leaves no other word.
void MainWindow::buildStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    layout()->addWidget(m_statusBar);
    // Each reported outcome replaces the message with no timeout, so it stays until the next one.
    connect(&m_session, &Session::outcomeReported, m_statusBar, [this](const QString& text) {
        m_statusBar->showMessage(text);
    });
    // Long work under way: what it is, how far it has come, and its stop.
    m_jobLabel = new QLabel(m_statusBar);
    m_jobLabel->setObjectName(QStringLiteral("jobLabel"));
    m_jobProgress = new QProgressBar(m_statusBar);
    // A range of 0 to 0 gives a busy bar with no position.
    m_jobProgress->setRange(0, 0);
    m_jobProgress->setFixedWidth(170);
    m_jobProgress->setTextVisible(false);
    m_jobStop = new QPushButton(QStringLiteral("停止"), m_statusBar);
    m_jobStop->setObjectName(QStringLiteral("jobStop"));
    connect(m_jobStop, &QPushButton::clicked, this, [this] {
        // A click after the job has ended does nothing.
        if (!m_job) return;
        m_job->stop();
        // Disabled so stop is asked only once; the label reads as stopping until the finished
        // handler hides all three widgets.
        m_jobStop->setEnabled(false);
        m_jobLabel->setText(QStringLiteral("正在停止……"));
    });
    // Permanent widgets are not covered by outcome messages; they stay hidden until startJob shows
    // them.
    for (QWidget* w : {static_cast<QWidget*>(m_jobLabel), static_cast<QWidget*>(m_jobProgress), static_cast<QWidget*>(m_jobStop)}) {
        m_statusBar->addPermanentWidget(w);
        w->hide();
    }
}

void MainWindow::buildGrids()
{
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Stretch 1 gives the grids all the height the fixed toolbar and status bar leave.
    static_cast<QVBoxLayout*>(layout())->addLayout(body, 1);

    // Each column is a field name, a title and a width in pixels.
    m_employeeModel = new DataSetModel(&m_session.employeeList(),
                                       {{"bm", QStringLiteral("部门"), 50},
                                        {"xm", QStringLiteral("姓名"), 52},
                                        {"ygbh", QStringLiteral("编号"), 50}},
                                       this);
    // Read-only in the model, and without edit triggers in the view below, so nothing can be typed
    // into the list.
    m_employeeModel->setReadOnly(true);
    m_employeeGrid = new GridView(m_employeeModel, this);
    m_employeeGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_employeeGrid->setFixedWidth(192);
    m_employeeGrid->enableTitleSort(&m_session);
    m_employeeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_employeeMenu = new QMenu(this);
    m_deleteEmployeeAction = m_employeeMenu->addAction(QStringLiteral("删除人员"));
    connect(m_employeeMenu->addAction(QStringLiteral("分析全部人员")), &QAction::triggered, this,
            &MainWindow::analyseAllEmployees);
    m_employeeGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_employeeGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_employeeMenu->popup(m_employeeGrid->viewport()->mapToGlobal(p)); });
    body->addWidget(m_employeeGrid);

    m_punchModel = new DataSetModel(&m_session.punchList(),
                                    {{"bm", QStringLiteral("部门"), 50},
                                     {"xm", QStringLiteral("姓名"), 50},
                                     {"ygbh", QStringLiteral("编号"), 50},
                                     {"dksj", QStringLiteral("打卡时间"), 184},
                                     {"bz", QStringLiteral("备注"), 205},
                                     {"js", QStringLiteral("计数"), 56}},
                                    this);
    m_punchGrid = new GridView(m_punchModel, this);
    m_punchGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_punchGrid->enableTitleSort(&m_session);
    m_punchMenu = new QMenu(this);
    m_punchGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_punchGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The punch menu starts empty and pops up only once actions have been added to it.
        if (!m_punchMenu->isEmpty()) m_punchMenu->popup(m_punchGrid->viewport()->mapToGlobal(p));
    });
    auto* punchColumn = new QVBoxLayout;
    punchColumn->setContentsMargins(0, 0, 0, 0);
    punchColumn->setSpacing(0);
    m_leaveNote = new QLabel(this);
    m_leaveNote->setObjectName(QStringLiteral("leaveNote"));
    m_leaveNote->setStyleSheet(QStringLiteral("QLabel { background: #E0F2F1; color: #00695C; padding: 3px; }"));
    m_leaveNote->setWordWrap(true);
    m_leaveNote->hide();
    punchColumn->addWidget(m_leaveNote);
    punchColumn->addWidget(m_punchGrid, 1);
    body->addLayout(punchColumn, 1);
}

void MainWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // m_shown limits openOnFirstShow to the first show; a later show event, such as after
    // un-minimizing, opens nothing again.
    if (!m_shown) {
        m_shown = true;
        openOnFirstShow();
    }
}

// Shown while kqk holds nothing (the lists, when open, tell; closed, the
// table does); gone with the first record.
void MainWindow::updateFirstUse()
{
    // Without the page or a connection there is nothing to decide.
    if (!m_firstUse || !m_session.isConnected()) return;
    bool empty = false;
    try {
        DataSet& employees = m_session.employeeList();
        // An open list is counted directly. A closed one asks SQL whether kqk has no row; an empty
        // kqk gives 1, so empty becomes true.
        empty = employees.isOpen() ? employees.recordCount() == 0
                                   : m_session.db().scalar(QStringLiteral("select not exists (select 1 from kqk)")).toInt() != 0;
        if (empty)
            m_firstUse->setShiftCount(int(m_session.db().scalar(QStringLiteral("select count(distinct bcm) from dksjszk")).toInt()));
    } catch (const TvError&) {
        // A failing query hides the page instead of showing it on uncertain data.
        empty = false;
    }
    if (empty) {
        // The page takes the grid's geometry in the same parent and is raised above it; the memo,
        // if showing, is raised again so it stays on top.
        m_firstUse->setGeometry(m_punchGrid->geometry());
        m_firstUse->show();
        m_firstUse->raise();
        if (m_memo->isVisible()) m_memo->raise();
    } else {
        m_firstUse->hide();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the punch grid's resize and move matter, and only while the page shows; the event still
    // goes on to the grid.
    if (watched == m_punchGrid && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && m_firstUse->isVisible())
        m_firstUse->setGeometry(m_punchGrid->geometry());
    return QWidget::eventFilter(watched, event);
}

void MainWindow::openOnFirstShow()
{
    // Each step may fail on its own; the window opens all the same.
    if (!guarded(this, [this] { m_session.db(); m_session.employeeList().open(); })) return;
    if (!guarded(this, [this] { m_session.punchList().open(); })) return;
    // A failure to load settings still leaves the lists open and the page checked.
    guarded(this, [this] { m_session.loadSettings(); });
    updateFirstUse();
}

void MainWindow::importData() { importFromDialog(this, m_session, *this); }

void MainWindow::startJob(const QString& busy, BackgroundJob::Work work, Done done)
{
    // Nothing is set up before requireIdle, so if it throws, no busy text or job is left behind.
    m_session.requireIdle();
    m_session.setBusy(busy);
    // m_job holds the one running job, parented to the window and released by the finished
    // handler.
    m_job = new BackgroundJob(m_session.databasePath(), std::move(work), this);
    connect(m_job, &BackgroundJob::panelUpdate, this,
            [this](bool cleared, const QStringList& lines, bool visible, const QString& progress) {
                // An update can show the panel, clear it, add lines and set progress text, which
                // also goes to the status label. Hiding comes last, so an update's lines are added
                // before the panel disappears.
                if (visible && !m_memoPanel->isVisible()) m_memoPanel->showPanel();
                if (cleared) m_memoPanel->clear();
                for (const QString& l : lines) m_memoPanel->addLine(l);
                if (!progress.isEmpty()) {
                    m_memoPanel->progress(progress);
                    m_jobLabel->setText(progress);
                }
                if (!visible && m_memoPanel->isVisible()) m_memoPanel->hidePanel();
            });
    connect(m_job, &BackgroundJob::stepsDone, this, [this](qint64 done, qint64 total) { showSteps(m_jobProgress, done, total); });
    connect(m_job, &BackgroundJob::finished, this, [this, done](const QString& error, bool stopped) {
        // deleteLater rather than delete, because the job is still emitting this signal.
        m_job->deleteLater();
        m_job = nullptr;
        m_jobLabel->hide();
        m_jobProgress->hide();
        m_jobStop->hide();
        m_memoPanel->hidePanel();
        // The status widgets, panel and busy text are all reset before done receives the error
        // text and whether the job was stopped.
        m_session.setBusy(QString());
        done(error, stopped);
    });
    // The label takes the busy text up to the first full-width comma and adds an ellipsis; for
    // example, "正在导入，请稍候" becomes "正在导入……".
    m_jobLabel->setText(busy.section(u'，', 0, 0) + QStringLiteral("……"));
    m_jobLabel->show();
    showSteps(m_jobProgress, 0, 0);
    m_jobProgress->show();
    m_jobStop->setEnabled(true);
    m_jobStop->show();
    m_job->start();
}

void MainWindow::waitForJob()
{
    while (m_job) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

void MainWindow::toggleAnalysis()
{
    // Read before the toggle: a run already going means this click stops it, which the
    // runningChanged handler then reports.
    m_stopClicked = m_session.isAnalysing();
    guarded(this, [this] { m_engine->toggleRun(); });
}

// Quitting first closes every open window, so each posts what is typed in
// it; a window whose check refuses an edit keeps the program running.
void MainWindow::closeEvent(QCloseEvent* e)
{
    // Long work under way ends undone when the window goes: asked first, No the default.
    if (m_job) {
        if (!Dialogs::confirm(this, m_jobLabel->text() + QStringLiteral("\n退出将停止它，已做的部分不保存。仍要退出吗？"))) {
            // Refusing leaves the window open and the job running.
            e->ignore();
            return;
        }
        m_job->stop();
        // Waits for the finished handler, so the job has ended before the window closes.
        waitForJob();
    }
    for (QWidget* w : {m_windows.shiftSettings, m_windows.makeUp, m_windows.statistics, m_windows.archiveQuery, m_windows.help, m_windows.monthSheet}) {
        // A secondary window that refuses to close cancels the quit and is brought forward.
        if (w && w->isVisible() && !w->close()) {
            e->ignore();
            showWindow(w);
            return;
        }
    }
    // The punch grid's own edits are posted last; a refusal cancels the quit.
    if (!m_punchGrid->finishEditing()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void MainWindow::analyseAllEmployees()
{
    // State is reset before the run. If analyseAll throws, or no run is going after it,
    // analyse-all mode is cleared at once below.
    m_allStarted = 0;
    m_runFailed = false;
    m_analysingAll = true;
    guarded(this, [this] {
        m_engine->analyseAll();
        if (m_engine->isRunning()) m_allProgress->show();
    });
    if (!m_engine->isRunning()) m_analysingAll = false;
}

// "分析全部人员" ends on the worker's last word: stopped, failed or done.
void MainWindow::reportAnalyseAllOutcome()
{
    // Clears the flag, and returns at once when no analyse-all run was on, so the idle after a
    // single-employee run reports nothing here.
    if (!std::exchange(m_analysingAll, false)) return;
    const bool whole = !m_engine->wasStopped() && !m_runFailed;
    // When the run stopped or failed, the employee that had started is not counted: 7 started
    // gives 6, and 0 gives 0.
    const int analysed = whole ? m_allStarted : std::max(0, m_allStarted - 1);
    m_session.reportOutcome(whole ? QStringLiteral("已分析 %1 人").arg(analysed)
                                  : QStringLiteral("分析未完成：已分析 %1 人").arg(analysed));
}

void MainWindow::refreshPunches() { guarded(this, [this] { m_session.refreshPunchList(); }); }

// These show windows made by createSecondaryWindows; showWindow ignores null, so before that call
// they do nothing.
void MainWindow::showShiftSettings() { showWindow(m_windows.shiftSettings); }

void MainWindow::showStatistics() { showWindow(m_windows.statistics); }

void MainWindow::moveOutData() { moveOutAction(this, m_session, *this); }

void MainWindow::showMakeUp() { showWindow(m_windows.makeUp); }

void MainWindow::showArchiveQuery() { showWindow(m_windows.archiveQuery); }

void MainWindow::showHelp() { showWindow(m_windows.help); }

void MainWindow::showMonthSheet() { showWindow(m_windows.monthSheet); }
