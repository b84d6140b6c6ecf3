#pragma once
#include "store/datasetmodel.h"
#include <QColor>
#include <QTableView>
#include <functional>
#include <optional>

class Session;

// A data-bound grid: black cells with lime text, the data set's current row
// kept in step with the view's, titles that sort through the shared toggle.
class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(DataSetModel* model, QWidget* parent = nullptr);

    DataSetModel* gridModel() const { return m_model; }
    DataSet* dataSet() const { return m_model->dataSet(); }
    // Title clicks sort by the column's field on the program-wide toggle.
    void enableTitleSort(Session* session);
    // A background for a row drawn over the ordinary one (nullopt: none).
    void setRowBackground(std::function<std::optional<QColor>(int row)> fn) { m_rowBackground = std::move(fn); }
    std::optional<QColor> rowBackground(int row) const { return m_rowBackground ? m_rowBackground(row) : std::nullopt; }
    // One cell's own look, drawn over the row's: a background, a text colour
    // and a tooltip, each optional.
    struct CellStyle {
        std::optional<QColor> background;
        std::optional<QColor> text;
        QString toolTip;
    };
    void setCellStyle(std::function<CellStyle(int row, int column)> fn) { m_cellStyle = std::move(fn); }
    CellStyle cellStyle(int row, int column) const { return m_cellStyle ? m_cellStyle(row, column) : CellStyle{}; }
    // Widens every column to its widest title or value in the grid's font;
    // the designed width is the least a column gets. Runs at each reset.
    void fitColumnsToText();
    // What a column needs to show a text whole, in the grid's font.
    int cellWidthFor(const QString& text) const;
    int titleWidthFor(int column) const;
    // Posts what is typed: an open cell editor, then the data set's pending
    // row, with their checks. False (the message shown, the edit kept) when a
    // check refuses it; a window must then stay open.
    bool finishEditing();

signals:
    void cellClicked(int row, int column);

protected:
    bool viewportEvent(QEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followDataSet(int row);
    void widenForRows(int first, int last);
    void showSortIndicator();
    DataSetModel* m_model;
    std::function<std::optional<QColor>(int)> m_rowBackground;
    std::function<CellStyle(int, int)> m_cellStyle;
    bool m_titleSort = false;
    bool m_syncing = false;
    int m_lastColumn = 0;
    int m_refusedEdits = 0;
};
