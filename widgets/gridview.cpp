/*
 * Binds a QTableView to a DataSetModel and keeps the view's current cell in step with the data
 * set's current row. A user move calls moveTo through guarded. The data set's currentChanged moves
 * the view back, with m_syncing set so the view's own currentChanged does not echo the move. A
 * delegate paints the row and cell colours supplied by callbacks. Column widths start at the
 * designed width or the title's and only grow as rows arrive or change. finishEditing commits open
 * editors and posts the data set, counting editRefused signals to tell that a commit was refused.
 */
#include "widgets/gridview.h"
#include "widgets/dialogs.h"
#include "widgets/plaintext.h"
#include "session/session.h"
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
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
        const GridView::CellStyle cell = m_view->cellStyle(index.row(), index.column());
        // A cell's own background wins over the row's; with neither, nothing is filled and the
        // stock painting shows through.
        const std::optional<QColor> colour = cell.background ? cell.background : m_view->rowBackground(index.row());
        if (colour) p->fillRect(option.rect, *colour);
        // The option is copied so the palette changes stay local to this one cell's paint.
        QStyleOptionViewItem opt = option;
        if (colour && (opt.state & QStyle::State_Selected)) {
            // The row colour wins over the selection's; the text keeps the selection's colour.
            opt.palette.setColor(QPalette::Highlight, *colour);
        }
        // The text colour is set for both the normal and the selected state, so a selected cell
        // keeps its own colour.
        if (cell.text) {
            opt.palette.setColor(QPalette::Text, *cell.text);
            opt.palette.setColor(QPalette::HighlightedText, *cell.text);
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
    // Fitting runs before the connections below, so the first widths already cover the rows the
    // model holds now.
    fitColumnsToText();

    connect(dataSet(), &DataSet::currentChanged, this, &GridView::followDataSet);
    // After a reset, the widths are refitted, the arrow is re-read from the sort spec, and the
    // view's current cell moves to the data set's row.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        fitColumnsToText();
        showSortIndicator();
        followDataSet(dataSet()->currentRow());
    });
    // Inserted or changed rows can only widen a column, never narrow it.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { widenForRows(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) { widenForRows(tl.row(), br.row()); });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
    // commitData returns nothing, so this counter is how finishEditing learns that a commit was
    // refused.
    connect(model, &DataSetModel::editRefused, this, [this](const QString& m) {
        ++m_refusedEdits;
        Dialogs::showError(this, m);
    });
}

bool GridView::finishEditing()
{
    // Cell editors are the viewport's own children.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only visible children of the viewport are treated as open editors.
        if (!editor->isVisible()) continue;
        const int refused = m_refusedEdits;
        commitData(editor);
        // If a refusal fired during commitData, focus goes back to the editor, which stays open;
        // any later editors are left uncommitted.
        if (m_refusedEdits != refused) {
            editor->setFocus();
            return false;
        }
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    DataSet* ds = dataSet();
    // A closed data set, or one with nothing pending, counts as success with nothing to post.
    if (!ds->isOpen() || !ds->hasPendingChanges()) return true;
    // guarded shows the post's error and gives false, so the caller keeps its window open.
    return guarded(this, [ds] { ds->post(); });
}

void GridView::enableTitleSort(Session* session)
{
    m_titleSort = true;
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this, session](int section) {
        // The arrow is redrawn even when the sort raised an error, because guarded shows the error
        // and returns.
        guarded(this, [&] { session->titleSort(*dataSet(), m_model->columns()[section].field); });
        showSortIndicator();
    });
}

// The arrow stands on the title of the column the data set is ordered by.
void GridView::showSortIndicator()
{
    if (!m_titleSort) return;
    // The sort spec is split on spaces; only the first word (the field) and the second (the
    // direction) are read. For example, "name desc" puts a descending arrow on the column whose
    // field matches "name", ignoring case.
    const QStringList order = dataSet()->sortSpec().trimmed().split(u' ', Qt::SkipEmptyParts);
    const auto& columns = m_model->columns();
    int section = -1;
    if (!order.isEmpty())
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].field.compare(order.first(), Qt::CaseInsensitive) == 0) section = int(i);
    QHeaderView* header = horizontalHeader();
    header->setSortIndicatorShown(section >= 0);
    if (section < 0) return;
    const bool descending = order.size() > 1 && order.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    header->setSortIndicator(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Now that titleWidthFor counts the arrow, the column widens to fit the title but never
    // narrows.
    setColumnWidth(section, std::max(columnWidth(section), titleWidthFor(section)));
}

int GridView::cellWidthFor(const QString& text) const
{
    // The delegate's text margins on both sides, and the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Example: a text 50 px wide and a focus-frame margin of 2 give margin 3, so 50 + 6 + 3 = 59
    // px.
    return fontMetrics().horizontalAdvance(text) + 2 * margin + 3;
}

int GridView::titleWidthFor(int column) const
{
    const QHeaderView* header = horizontalHeader();
    const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int width = header->fontMetrics().horizontalAdvance(title) + 2 * margin + 2;
    // Room for the arrow only where it stands, so the designed widths hold elsewhere.
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        width += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return width;
}

void GridView::fitColumnsToText()
{
    const auto& columns = m_model->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        setColumnWidth(int(i), std::max(columns[i].width, titleWidthFor(int(i))));
    // An empty model gives last = -1, so no rows are measured.
    widenForRows(0, m_model->rowCount() - 1);
}

void GridView::widenForRows(int first, int last)
{
    // Large sets are measured on their first rows: the texts of one column
    // share a form, so these show the widest well enough.
    constexpr int MeasuredRows = 2000;
    // Example: a 10000-row reset (first 0, last 9999) measures rows 0 to 1999. Clamping to
    // rowCount also keeps a signal's range from indexing past the model's end.
    last = std::min({last, first + MeasuredRows - 1, m_model->rowCount() - 1});
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Starting from the current width is what keeps a column from ever narrowing.
        int needed = columnWidth(c);
        for (int r = std::max(first, 0); r <= last; ++r)
            needed = std::max(needed, cellWidthFor(m_model->index(r, c).data().toString()));
        if (needed > columnWidth(c)) setColumnWidth(c, needed);
    }
}

bool GridView::viewportEvent(QEvent* e)
{
    // Tooltips are handled here only when a cell-style callback is set; otherwise the stock
    // handling applies.
    if (e->type() == QEvent::ToolTip && m_cellStyle) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? cellStyle(index.row(), index.column()).toolTip : QString();
        // The event is consumed either way, so a cell without a tooltip of its own shows none.
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), PlainText::tooltip(tip), viewport());
        return true;
    }
    return QTableView::viewportEvent(e);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The column is remembered before the sync checks, so followDataSet can restore it after a
    // reset clears the current index.
    if (current.isValid()) m_lastColumn = current.column();
    // While followDataSet is moving the view, this returns early so the data set is not moved onto
    // itself.
    if (m_syncing || !current.isValid() || !dataSet()->isOpen()) return;
    if (current.row() == dataSet()->currentRow()) return;
    const int row = current.row();
    // If the data set refuses the move, the view goes back to the data set's current row.
    if (!guarded(this, [&] { dataSet()->moveTo(row); })) followDataSet(dataSet()->currentRow());
}

void GridView::followDataSet(int row)
{
    // A row outside the model, such as -1 for no current row, leaves the view unchanged.
    if (!dataSet()->isOpen() || row < 0 || row >= model()->rowCount()) return;
    m_syncing = true;
    // A reset forgets the view's current cell; the column the user was in stays.
    const int col = currentIndex().isValid() ? currentIndex().column() : std::min(m_lastColumn, model()->columnCount() - 1);
    setCurrentIndex(model()->index(row, col));
    m_syncing = false;
}
