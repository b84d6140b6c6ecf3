#pragma once
#include "reports/monthsheet.h"
#include <QAbstractTableModel>

// The sheet as a table: bm, xm, ygbh, a column a day, the totals. Marks in
// their colours, rest days shaded, the day's punches as the tooltip.
class MonthSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int FirstDayColumn = 3;

    using QAbstractTableModel::QAbstractTableModel;
    void setSheet(MonthSheet sheet);
    const MonthSheet& sheet() const { return m_sheet; }
    // The day index of a column, -1 for the employee and total columns.
    int dayOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    MonthSheet m_sheet;
    std::vector<int> m_totals; // the totals shown: leave types nobody took are left out
};
