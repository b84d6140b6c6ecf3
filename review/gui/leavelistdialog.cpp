/*
 * Shows a month's leave entries in a read-only table and removes the selected ones through the
 * caller's Remover. LeaveListModel holds the rows and maps each one to the eight columns titled in
 * Titles. The dialog fills the model through the Loader on construction, and again after any
 * removal for which the Remover returns true.
 */
#include "review/gui/leavelistdialog.h"
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

namespace {

// The column order here must match the switch in data(): 0 is the ygbh and 7 is the note.
const char* const Titles[] = {"编号", "部门", "姓名", "类型", "开始", "结束", "时段", "备注"};

QString halfText(LeaveHalf h)
{
    switch (h) {
    case LeaveHalf::Am: return QStringLiteral("上午");
    case LeaveHalf::Pm: return QStringLiteral("下午");
    // All leaves the switch and reaches the return below, as does any value outside the enum.
    case LeaveHalf::All: break;
    }
    return QStringLiteral("全天");
}

} // namespace

void LeaveListModel::setRows(std::vector<LeaveListRow> rows)
{
    // A full reset, so the view drops its old selection and current index along with the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int LeaveListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// std::size of Titles gives the eight columns; a child index has none.
int LeaveListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(std::size(Titles)); }

QVariant LeaveListModel::data(const QModelIndex& index, int role) const
{
    // Only display text is given; every other role gets an empty QVariant.
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const LeaveListRow& r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0: return r.entry.ygbh;
    case 1: return r.bm;
    case 2: return r.xm;
    case 3: return r.entry.typeName();
    // The start and end dates show in ISO yyyy-MM-dd form.
    case 4: return r.entry.from.toString(Qt::ISODate);
    case 5: return r.entry.to.toString(Qt::ISODate);
    case 6: return halfText(r.entry.half);
    default: return r.entry.note;
    }
}

QVariant LeaveListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside 0 to 7 fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(std::size(Titles)))
        return QString::fromUtf8(Titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

LeaveListDialog::LeaveListDialog(const QString& title, Loader load, Remover remove, QWidget* parent)
    : QDialog(parent), m_load(std::move(load)), m_removeEntries(std::move(remove))
{
    setObjectName(QStringLiteral("leaveList"));
    setWindowTitle(title);
    resize(640, 360);
    auto* layout = new QVBoxLayout(this);
    m_model = new LeaveListModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->hide();
    layout->addWidget(m_view, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_remove = buttons->addButton(QStringLiteral("删除所选"), QDialogButtonBox::ActionRole);
    m_remove->setObjectName(QStringLiteral("removeLeave"));
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_remove, &QPushButton::clicked, this, &LeaveListDialog::removeSelected);
    layout->addWidget(buttons);
    // Loads at once, so the dialog opens with its rows and the remove button already set.
    reload();
}

void LeaveListDialog::reload()
{
    m_model->setRows(m_load());
    m_view->resizeColumnsToContents();
    // The remove button is disabled while the list is empty.
    m_remove->setEnabled(m_model->rowCount() > 0);
}

void LeaveListDialog::removeSelected()
{
    std::set<int> rows;
    // selectedIndexes has one index per selected cell, so with whole-row selection each row
    // appears eight times; the set keeps each row once, in ascending order.
    for (const QModelIndex& i : m_view->selectionModel()->selectedIndexes()) rows.insert(i.row());
    QList<qint64> ids;
    for (int r : rows) ids << m_model->rows()[size_t(r)].entry.id;
    // With nothing selected the Remover is not called.
    if (ids.isEmpty()) return;
    // The list is read again only when the Remover returns true; on false the shown rows stay as
    // they were.
    if (m_removeEntries(ids)) reload();
}
