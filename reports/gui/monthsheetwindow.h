#pragma once
#include "reports/gui/reportprinter.h"
#include <QWidget>

class Session;
class MonthSheetModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class BackgroundExport;
class QTableView;

// The monthly attendance sheet window "考勤月报": month and department, the
// work week, the grid with the employee columns frozen on the left, the legend,
// and the buttons that print or export the sheet as shown.
class MonthSheetWindow : public QWidget {
    Q_OBJECT
public:
    explicit MonthSheetWindow(Session& session, QWidget* parent = nullptr);

    MonthSheetModel* model() const { return m_model; }
    QTableView* frozenView() const { return m_frozen; }
    QTableView* dayView() const { return m_days; }
    QDateEdit* monthPicker() const { return m_month; }
    QComboBox* departmentBox() const { return m_department; }
    QSpinBox* overtimeThresholdBox() const { return m_overtimeThreshold; }
    QSpinBox* overtimeUnitBox() const { return m_overtimeUnit; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* leaveListButton() const { return m_leaveList; }
    QPushButton* exportPdfButton() const { return m_exportPdf; }
    QPushButton* exportStopButton() const;
    bool isExporting() const;
    // Waits (letting events run) until an export under way has ended.
    void waitForExport();
    QPushButton* exportXlsxButton() const { return m_exportXlsx; }
    QMenu* cellMenu() const { return m_cellMenu; }
    QMenu* dayMenu() const { return m_dayMenu; }

    void setPrinterSource(PrinterSource source) { m_printerSource = std::move(source); }
    // Called on a double-click with the employee and the day; the main window
    // selects them in its punch grid.
    void setSelectHandler(std::function<void(const QString& bm, const QString& xm, const QString& ygbh, const QDate&)> h)
    {
        m_selectHandler = std::move(h);
    }

public slots:
    void recompute();
    void printClick();
    void exportPdfClick();
    void exportXlsxClick();
    // "批量补卡…" over the selected day cells.
    void bulkMakeupClick();
    // "登记请假…" over the selected day cells: one entry an employee and run of days.
    void registerLeaveClick();
    // "请假记录": the month's entries, with removal.
    void leaveListClick();
    // "设为休息日" / "设为工作日" for the day column a title menu was opened on.
    void setDayKind(int column, bool workday);

protected:
    void showEvent(QShowEvent* e) override;

private:

    void buildGrid();
    void saveWorkWeek();
    void saveOvertime();
    void refillDepartments();
    void onDoubleClick(const QModelIndex& index);

    Session& m_session;
    MonthSheetModel* m_model = nullptr;
    QDateEdit* m_month = nullptr;
    QComboBox* m_department = nullptr;
    QList<QCheckBox*> m_weekDays;
    QSpinBox* m_overtimeThreshold = nullptr;
    QSpinBox* m_overtimeUnit = nullptr;
    QTableView* m_frozen = nullptr;
    QTableView* m_days = nullptr;
    QLabel* m_legend = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_leaveList = nullptr;
    QPushButton* m_exportPdf = nullptr;
    BackgroundExport* m_export = nullptr;
    QPushButton* m_exportXlsx = nullptr;
    QMenu* m_cellMenu = nullptr;
    QMenu* m_dayMenu = nullptr;
    int m_menuColumn = -1;
    bool m_filling = false;
    PrinterSource m_printerSource = defaultPrinter;
    std::function<void(const QString&, const QString&, const QString&, const QDate&)> m_selectHandler;
};
