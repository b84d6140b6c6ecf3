/*
 * A top-level window with two read-only grids over one Statistics object, showing anomaly totals
 * and attendance days. The grids are recounted on each showing that is not spontaneous, and the
 * queries are closed when the window closes. Printing and both exports run through one
 * BackgroundExport, which is handed the three buttons and whose progress bar and stop button sit
 * in the button bar. Printing and PDF workers open their own Session on the stored database path
 * and recount there. The Excel export instead takes a copy of the shown tables on the window's
 * thread before it starts. Each slot runs its body inside guarded(this, …).
 */
#include "reports/gui/statisticswindow.h"
#include <QPrinter>
#include <QProgressBar>
#include "session/session.h"
#include "reports/attendancereport.h"
#include "reports/anomalyreport.h"
#include "widgets/backgroundexport.h"
#include <QScreen>
#include "widgets/dialogs.h"
#include "widgets/buttonbar.h"
#include "widgets/gridview.h"
#include "reports/reportform.h"
#include "reports/reportpdf.h"
#include "reports/xlsxexport.h"
#include "store/errors.h"
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Read-only at both the model and the view, with header sections that do not react to clicks.
GridView* statisticsGrid(DataSetModel* model, QWidget* parent)
{
    model->setReadOnly(true);
    auto* grid = new GridView(model, parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionsClickable(false);
    return grid;
}

// Adds the suffix only when the path has none: "a" becomes "a.pdf", while "a.txt" is kept as it
// is.
QString withSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

} // namespace

StatisticsWindow::StatisticsWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_stats(session)
{
    setObjectName(QStringLiteral("ftj"));
    setWindowTitle(QStringLiteral("统计"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(581, 480);
    // Centres the window on its screen's available area; without a screen it stays where it was
    // placed.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    m_model1 = new DataSetModel(&m_stats.anomalyTotals(), anomalyColumns(), this);
    m_model2 = new DataSetModel(&m_stats.attendanceDays(), attendanceColumns(), this);
    m_grid1 = statisticsGrid(m_model1, this);
    m_grid2 = statisticsGrid(m_model2, this);
    // The right grid keeps a fixed width and the left one has stretch 1, so resizing widens only
    // the anomaly grid.
    m_grid2->setFixedWidth(242);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* grids = new QHBoxLayout;
    grids->setSpacing(0);
    grids->addWidget(m_grid1, 1);
    grids->addWidget(m_grid2);
    layout->addLayout(grids, 1);

    // A bar of their own under the grids: over a grid they hid its rows.
    m_print = new QPushButton(QStringLiteral("打印"), this);
    m_print->setObjectName(QStringLiteral("Button1"));
    m_exportPdf = new QPushButton(QStringLiteral("导出PDF"), this);
    m_exportXlsx = new QPushButton(QStringLiteral("导出Excel"), this);
    QWidget* bar = makeButtonBar(this, {m_print, m_exportPdf, m_exportXlsx}, QSize(75, 25), 104);
    layout->addWidget(bar);
    // Kept so that each worker can open its own Session on the same database.
    m_databasePath = session.databasePath();
    m_export = new BackgroundExport(this, m_databasePath, {m_print, m_exportPdf, m_exportXlsx});
    // Beside the buttons while a file is written.
    auto* barLayout = static_cast<QHBoxLayout*>(bar->layout());
    // Both go in ahead of the layout's last item, with the stop button after the progress bar.
    barLayout->insertWidget(barLayout->count() - 1, m_export->progressBar());
    barLayout->insertWidget(barLayout->count() - 1, m_export->stopButton());
    connect(m_print, &QPushButton::clicked, this, &StatisticsWindow::print);
    connect(m_exportPdf, &QPushButton::clicked, this, &StatisticsWindow::saveAsPdf);
    connect(m_exportXlsx, &QPushButton::clicked, this, &StatisticsWindow::saveAsWorkbook);
}

void StatisticsWindow::setReports(const ReportForm* anomalyReport, const ReportForm* attendanceReport)
{
    m_anomalyReport = anomalyReport;
    m_attendanceReport = attendanceReport;
}

std::vector<const ReportForm*> StatisticsWindow::reports() const
{
    // Both forms must be set through setReports before printing or exporting a PDF.
    if (!m_anomalyReport || !m_attendanceReport) throw CommandRefused(QStringLiteral("报表未就绪"));
    return {m_anomalyReport, m_attendanceReport};
}

void StatisticsWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Restoring from the task bar is no new showing: the counts stay.
    if (!e->spontaneous()) recount();
}

void StatisticsWindow::closeEvent(QCloseEvent* e)
{
    // The queries are closed before the base handling; the next non-spontaneous show recounts
    // them.
    closeQueries();
    QWidget::closeEvent(e);
}

void StatisticsWindow::recount()
{
    guarded(this, [this] { m_stats.recompute(); });
}

void StatisticsWindow::closeQueries() { m_stats.close(); }

void StatisticsWindow::print()
{
    guarded(this, [this] {
        // Called only for its refusal; the forms it returns are not used, since the worker builds
        // its own.
        reports(); // refused when the reports are not set up
        // The printers are found here, on the window's thread; the reports are
        // counted afresh and painted beside the window, as the PDF is.
        auto printers = std::make_shared<std::vector<std::unique_ptr<QPrinter>>>();
        // The vector is shared so the worker lambda keeps the printers alive after this slot
        // returns; a source that has no printer yields a null entry.
        for (int i = 0; i < 2; ++i) printers->push_back(m_printerSource());
        const QString db = m_databasePath;
        // No path and no message: printing writes no file.
        m_export->start(QString(), QString(), [db, printers](const QString&, const WorkCheck& check) {
            Session own(db);
            Statistics stats(own);
            stats.recompute();
            const AnomalyReport anomaly(stats.anomalyTotals());
            const AttendanceReport attendance(stats.attendanceDays());
            size_t next = 0;
            // The source hands out the two prepared printers in order, leaving null in each
            // moved-from slot, and gives null after the second. A null printer makes printReports
            // refuse with no default printer.
            printReports({&anomaly, &attendance}, [&] { return next < printers->size() ? std::move((*printers)[next++]) : nullptr; },
                         check);
        });
    });
}

void StatisticsWindow::saveAsPdf()
{
    guarded(this, [this] {
        const auto forms = reports();
        QString path = Dialogs::saveFileName(this, QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"),
                                             suggestedName(QStringLiteral("pdf")));
        // An empty path means the dialog was cancelled, so nothing starts.
        if (path.isEmpty()) return;
        path = withSuffix(path, QStringLiteral("pdf"));
        // The reports paint from the window's tables, which its show and close
        // reopen: the worker counts them afresh on its own connection.
        const QString db = m_databasePath;
        // The path is captured by value because the worker runs after this slot has returned.
        m_export->start(path, QStringLiteral("已导出PDF：%1"), [db](const QString& to, const WorkCheck& check) {
            Session own(db);
            Statistics stats(own);
            stats.recompute();
            const AnomalyReport anomaly(stats.anomalyTotals());
            const AttendanceReport attendance(stats.attendanceDays());
            writeReportsPdf(to, {&anomaly, &attendance}, check);
        });
    });
}

void StatisticsWindow::saveAsWorkbook()
{
    guarded(this, [this] {
        // Checked before the dialog, so a closed table is refused before a file name is asked for.
        if (!anomalyTotals().isOpen() || !attendanceDays().isOpen()) throw CommandRefused(QStringLiteral("统计数据未打开，无法导出"));
        QString path = Dialogs::saveFileName(this, QStringLiteral("导出Excel"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                                             suggestedName(QStringLiteral("xlsx")));
        if (path.isEmpty()) return;
        path = withSuffix(path, QStringLiteral("xlsx"));
        // The tables as shown, taken now; written beside the window.
        const std::vector<XlsxSheet> sheets = statisticsSheets(anomalyTotals(), attendanceDays());
        m_export->start(path, QStringLiteral("已导出Excel：%1"),
                        [sheets](const QString& to, const WorkCheck& check) { exportXlsx(to, sheets, check); });
    });
}

QString StatisticsWindow::suggestedName(const QString& suffix) const
{
    QString period;
    // guarded takes a non-const widget. When period is left empty the name falls back to
    // "考勤统计.pdf"; with period "2010-11" it is "考勤统计-2010-11.pdf".
    guarded(const_cast<StatisticsWindow*>(this), [&] { period = m_stats.periodText(); });
    return (period.isEmpty() ? QStringLiteral("考勤统计") : QStringLiteral("考勤统计-%1").arg(period)) + u'.' + suffix;
}

bool StatisticsWindow::isExporting() const { return m_export->isRunning(); }
void StatisticsWindow::waitForExport() { m_export->waitForEnd(); }
