#pragma once
#include "import/importpreview.h"
#include <QDialog>
#include <functional>
#include <memory>

class BackgroundJob;
class ImportPreviewModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class Session;

// "导入预览": what the import would make of the chosen file, read through the
// import's own code on a thread of its own: the sheet, its first rows with
// each column's role, the layout, the counts and the first problems. The
// clerk may set the title row and each column's role by hand; the counts
// follow. "导入" hands the options on; "取消" leaves everything as it was.
class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ImportPreviewDialog(QWidget* parent, Session& session, const QString& path);
    ~ImportPreviewDialog() override;

    // What the import is to be run with, as the dialog shows it.
    // With the punches counted, so that the import's bar knows its end.
    SpreadsheetImport::Options options() const;
    const ImportPreview* preview() const { return m_preview.get(); }
    bool isCounting() const;
    // Waits (letting events run) until the counting ends.
    void waitForCount();

    // What a click on a column's header and the title row box do.
    void setRole(int column, ColumnRole role);
    void setTitleRow(int row);
    void chooseSheet(const QString& name);

    QTableView* rowsView() const { return m_view; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* importButton() const { return m_import; }
    QSpinBox* titleRowBox() const { return m_titleRow; }
    QComboBox* sheetBox() const { return m_sheet; }

    // Test seam: while the dialogs are scripted, importFromDialog calls this
    // instead of showing the dialog (the default accepts what can be imported).
    static void setScript(std::function<void(ImportPreviewDialog&)> script);
    static const std::function<void(ImportPreviewDialog&)>& script();

signals:
    void counted();

private:
    void count();
    void showPreview(std::shared_ptr<ImportPreview> preview);
    void useHandColumns(std::vector<ColumnRole> roles, int titleRow);
    void chooseRoleFor(int column);

    Session& m_session;
    QString m_path;
    SpreadsheetImport::Options m_options;
    std::shared_ptr<ImportPreview> m_preview;
    std::vector<ColumnRole> m_roles;
    int m_titleRowShown = 0;
    BackgroundJob* m_job = nullptr;
    ImportPreviewModel* m_model = nullptr;
    QComboBox* m_sheet = nullptr;
    QLabel* m_sheetLabel = nullptr;
    QSpinBox* m_titleRow = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_summary = nullptr;
    QPlainTextEdit* m_problems = nullptr;
    QCheckBox* m_skipDamaged = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_import = nullptr;
};
