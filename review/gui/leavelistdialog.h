#pragma once
#include "session/leave.h"
#include <QAbstractTableModel>
#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;

// The entries of one month with each employee's name, as the list shows them.
struct LeaveListRow {
    LeaveEntry entry;
    QString bm, xm;
};

class LeaveListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<LeaveListRow> rows);
    const std::vector<LeaveListRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<LeaveListRow> m_rows;
};

// "请假记录": the month's entries and a button that removes the selected
// ones. The caller does the removing (refused during a run) and says whether
// the list must be read again.
class LeaveListDialog : public QDialog {
    Q_OBJECT
public:
    using Loader = std::function<std::vector<LeaveListRow>()>;
    using Remover = std::function<bool(const QList<qint64>& ids)>;
    LeaveListDialog(const QString& title, Loader load, Remover remove, QWidget* parent = nullptr);

    LeaveListModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    QPushButton* removeButton() const { return m_remove; }

public slots:
    void reload();
    void removeSelected();

private:
    Loader m_load;
    Remover m_removeEntries;
    LeaveListModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QPushButton* m_remove = nullptr;
};
