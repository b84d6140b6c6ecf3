#pragma once
#include "reports/gui/reportprinter.h"
#include "archive/archivequery.h"
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;
class GridView;
class DataSetModel;

// The archive query window "考勤查询": a date range and two patterns
// over kqkend; the result grid sorts on the program-wide toggle.
class ArchiveQueryWindow : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveQueryWindow(Session& session, QWidget* parent = nullptr);

    ArchiveQuery& query() { return m_query; }
    QDateEdit* startDateEdit() const { return m_start; }
    QDateEdit* endDateEdit() const { return m_end; }
    QLineEdit* namePatternEdit() const { return m_name; }
    QLineEdit* numberPatternEdit() const { return m_number; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* printButton() const { return m_print; }
    bool isPrinting() const;
    // Where "打印" prints: the default printer unless a test says otherwise.
    void setPrinterSource(PrinterSource source) { m_printerSource = std::move(source); }
    void waitForPrint();
    GridView* resultGrid() const { return m_grid; }

    ArchiveCriteria criteria() const;

public slots:
    void refresh(); // 刷新
    void print(); // 打印

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildBar();
    void resetDates();
    void closeQuery();

    Session& m_session;
    ArchiveQuery m_query;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_numberLabel = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_print = nullptr;
    class BackgroundExport* m_export = nullptr;
    ArchiveCriteria m_shown; // what the result was asked with
    PrinterSource m_printerSource = defaultPrinter;
    DataSetModel* m_model = nullptr;
    GridView* m_grid = nullptr;
};
