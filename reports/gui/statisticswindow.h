#pragma once
#include "reports/gui/reportprinter.h"
#include "reports/statistics.h"
#include <QPushButton>
#include <QWidget>

class Session;
class GridView;
class DataSetModel;
class ReportForm;
class BackgroundExport;

// The statistics window "统计": anomaly totals on the left, attendance days on
// the right, counted afresh each time the window is shown, and the buttons
// that print or export both.
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWindow(Session& session, QWidget* parent = nullptr);

    DataSet& anomalyTotals() { return m_stats.anomalyTotals(); }
    DataSet& attendanceDays() { return m_stats.attendanceDays(); }
    GridView* anomalyGrid() const { return m_grid1; }
    GridView* attendanceGrid() const { return m_grid2; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* exportPdfButton() const { return m_exportPdf; }
    QPushButton* exportXlsxButton() const { return m_exportXlsx; }
    bool isExporting() const;
    void waitForExport();
    QString suggestedPdfName() const { return suggestedName(QStringLiteral("pdf")); }

    // The two report layouts over this window's queries.
    void setReports(const ReportForm* anomalyReport, const ReportForm* attendanceReport);
    // Where "打印" prints; the default printer unless replaced (tests).
    void setPrinterSource(PrinterSource source) { m_printerSource = std::move(source); }

public slots:
    void print();      // 打印
    void saveAsPdf();      // 导出PDF
    void saveAsWorkbook(); // 导出Excel

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void recount();
    void closeQueries();
    std::vector<const ReportForm*> reports() const;
    // What a save dialog offers: content and period, e.g. "考勤统计-2010-11.pdf".
    QString suggestedName(const QString& suffix) const;

    Statistics m_stats;
    DataSetModel* m_model1 = nullptr;
    DataSetModel* m_model2 = nullptr;
    GridView* m_grid1 = nullptr;
    GridView* m_grid2 = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_exportPdf = nullptr;
    QPushButton* m_exportXlsx = nullptr;
    const ReportForm* m_anomalyReport = nullptr;
    const ReportForm* m_attendanceReport = nullptr;
    PrinterSource m_printerSource = defaultPrinter;
    BackgroundExport* m_export = nullptr;
    QString m_databasePath;
};
