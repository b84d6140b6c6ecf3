/*
 * Binds a table view to a DataSetModel and keeps the view's current cell and the data set's
 * current row in step in both directions, with m_syncing stopping the echo. Edits the model
 * refuses are counted and shown; finishEditing compares the count to tell whether committing an
 * open editor was refused, before it posts the pending row. A delegate paints an optional per-row
 * colour under each cell.
 */
#include "app/gridview.h"
#include "app/dialogs.h"
#include "app/session.h"
#include <QHeaderView>
#include <algorithm>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws a row's extra background first; the text keeps its colour.
class RowColourDelegate : public QStyledItemDelegate {
public:
    explicit RowColourDelegate(GridView* view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row colour is filled first, so the standard paint that follows draws the text and
        // focus on top of it.
        if (auto colour = m_view->rowBackground(index.row())) p->fillRect(option.rect, *colour);
        QStyleOptionViewItem opt = option;
        if (auto colour = m_view->rowBackground(index.row()); colour && (opt.state & QStyle::State_Selected)) {
            // The row colour wins over the selection's; the text keeps the selection's colour.
            opt.palette.setColor(QPalette::Highlight, *colour);
        }
        QStyledItemDelegate::paint(p, opt, index);
    }

private:
    GridView* m_view;
};

} // namespace

GridView::GridView(DataSetModel* model, QWidget* parent) : QTableView(parent), m_model(model)
{
    setModel(model);
    setItemDelegate(new RowColourDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setHighlightSections(false);
    setStyleSheet(QStringLiteral("QTableView { background-color: black; color: lime; gridline-color: #404040; }"));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(0, 255, 0));
    setPalette(pal);
    for (size_t i = 0; i < model->columns().size(); ++i) setColumnWidth(int(i), model->columns()[i].width);

    connect(dataSet(), &DataSet::currentChanged, this, &GridView::followDataSet);
    // A reset loses the view's current index, so the cell is set again from the data set's row.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { followDataSet(dataSet()->currentRow()); });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
    connect(model, &DataSetModel::editRefused, this, [this](const QString& m) {
        ++m_refusedEdits;
        Dialogs::showError(this, m);
    });
}

bool GridView::finishEditing()
{
    // Cell editors are the viewport's own children.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible()) continue;
        // If the count changes during the commit, editRefused fired for this editor: the editor
        // keeps focus and stays open with the typed value.
        const int refused = m_refusedEdits;
        commitData(editor);
        if (m_refusedEdits != refused) {
            editor->setFocus();
            return false;
        }
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    DataSet* ds = dataSet();
    // A closed data set, or one with nothing pending, counts as finished.
    if (!ds->isOpen() || !ds->hasPendingChanges()) return true;
    return guarded(this, [ds] { ds->post(); });
}

void GridView::enableTitleSort(Session* session)
{
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this, session](int section) {
        // The clicked section is used as an index into the model's column list to find the field
        // to sort by.
        guarded(this, [&] { session->titleSort(*dataSet(), m_model->columns()[section].field); });
    });
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid()) m_lastColumn = current.column();
    // The last valid column is recorded even while syncing, so followDataSet can reuse it after a
    // reset.
    if (m_syncing || !current.isValid() || !dataSet()->isOpen()) return;
    if (current.row() == dataSet()->currentRow()) return;
    const int row = current.row();
    // If the data set refuses the move, the error is shown and the view goes back to the data
    // set's row.
    if (!guarded(this, [&] { dataSet()->moveTo(row); })) followDataSet(dataSet()->currentRow());
}

void GridView::followDataSet(int row)
{
    // Rows out of range are ignored, including -1 for no current row.
    if (!dataSet()->isOpen() || row < 0 || row >= model()->rowCount()) return;
    m_syncing = true;
    // A reset forgets the view's current cell; the column the user was in stays.
    const int col = currentIndex().isValid() ? currentIndex().column() : std::min(m_lastColumn, model()->columnCount() - 1);
    setCurrentIndex(model()->index(row, col));
    m_syncing = false;
}
