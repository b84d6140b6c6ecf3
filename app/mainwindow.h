/*
 * Declares the application's main window, which is both a widget and the JobRunner that the other
 * windows hand their long work to. Its accessors expose the toolbar buttons, the employee and
 * punch grids with their menus, the progress memo, the job label, the job progress bar, the stop
 * button and the first-use page, so other code can drive and inspect them. One background job is
 * tracked at a time through m_job, which jobRunning reads. The analysis engine is reached through
 * a pointer that engine() dereferences.
 */
#pragma once
#include "app/appwindows.h"
#include "widgets/jobrunner.h"
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>

class Session;
class GridView;
class DataSetModel;
class AnalysisEngine;
class QProgressBar;
class QStatusBar;
class MemoPanel;
class FirstUsePage;
class QLabel;
class QPushButton;

// The main window: toolbar, employee list, punch grid, progress panel; the
// runner of the windows' long work.
class MainWindow : public QWidget, public JobRunner {
    Q_OBJECT
public:
    explicit MainWindow(Session& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() { return m_session; }
    AppWindows& windows() { return m_windows; }
    GridView* punchGrid() const { return m_punchGrid; }
    // Above the punch grid: the leave of the clicked day, hidden when none.
    QLabel* leaveNote() const { return m_leaveNote; }
    GridView* employeeGrid() const { return m_employeeGrid; }
    QPlainTextEdit* progressMemo() const { return m_memo; }
    // n counts from 1: toolbarButton(1) returns m_buttons[0], so n must lie between 1 and 10.
    QToolButton* toolbarButton(int n) const { return m_buttons[n - 1]; }
    QMenu* employeeMenu() const { return m_employeeMenu; }
    QAction* deleteEmployeeAction() const { return m_deleteEmployeeAction; }
    QMenu* punchMenu() const { return m_punchMenu; }
    // Dereferences m_engine, which starts as null, so it may be called only after the engine
    // pointer has been set.
    AnalysisEngine& engine() { return *m_engine; }
    QProgressBar* allProgress() const { return m_allProgress; }
    QStatusBar* statusBar() const { return m_statusBar; }
    // "分析全部人员" on the employee list.
    void analyseAllEmployees();

    // The move-out calls it this way: busy is a message text, work receives the Database and a
    // JobControl, and done receives an error text and a stopped flag.
    void startJob(const QString& busy, BackgroundJob::Work work, Done done) override;
    // The answer comes from m_job alone, which is non-null while a job is held.
    bool jobRunning() const override { return m_job != nullptr; }
    // Waits (letting events run) until the long work under way has ended.
    void waitForJob();
    QPushButton* jobStopButton() const { return m_jobStop; }
    QProgressBar* jobProgressBar() const { return m_jobProgress; }
    FirstUsePage* firstUsePage() const { return m_firstUse; }
    QLabel* jobLabel() const { return m_jobLabel; }

public slots:
    void importData(); // 导入数据
    void toggleAnalysis(); // 分析数据 / 停止分析
    void refreshPunches(); // 刷新
    void showShiftSettings(); // 班次设置
    void showStatistics(); // 生成报表
    void moveOutData(); // 移出数据
    void showMakeUp(); // 补卡
    void showArchiveQuery(); // 查询
    void showHelp(); // 说明
    void showMonthSheet(); // 考勤月报

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildToolbar();
    void buildGrids();
    void buildStatusBar();
    void reportAnalyseAllOutcome();
    void openOnFirstShow();
    void updateFirstUse();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Session& m_session;
    AppWindows m_windows;
    // The ten toolbar buttons, each null until built.
    QToolButton* m_buttons[10] = {};
    GridView* m_employeeGrid = nullptr;
    GridView* m_punchGrid = nullptr;
    QLabel* m_leaveNote = nullptr;
    DataSetModel* m_employeeModel = nullptr;
    DataSetModel* m_punchModel = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    MemoPanel* m_memoPanel = nullptr;
    QMenu* m_employeeMenu = nullptr;
    QAction* m_deleteEmployeeAction = nullptr;
    QMenu* m_punchMenu = nullptr;
    bool m_shown = false;
    AnalysisEngine* m_engine = nullptr;
    QProgressBar* m_allProgress = nullptr;
    QStatusBar* m_statusBar = nullptr;
    BackgroundJob* m_job = nullptr;
    FirstUsePage* m_firstUse = nullptr;
    QLabel* m_jobLabel = nullptr;
    QProgressBar* m_jobProgress = nullptr;
    QPushButton* m_jobStop = nullptr;
    bool m_analysingAll = false;
    bool m_stopClicked = false;
    bool m_runFailed = false;
    int m_allStarted = 0;
};
