/*
 * Presents one MonthSheet as a flat table for Qt views. Columns 0 to 2 hold bm, xm and ygbh,
 * followed by one column per day of the month and then one per shown total. setSheet swaps the
 * sheet inside a model reset and caches the totals to show. The other methods map a column back to
 * a day or a total through FirstDayColumn, dayCount and that cache. A sheet without a year has no
 * columns.
 */
#include "reports/gui/monthsheetmodel.h"
#include "widgets/plaintext.h"
#include <QColor>
#include <QFont>

void MonthSheetModel::setSheet(MonthSheet sheet)
{
    beginResetModel();
    m_sheet = std::move(sheet);
    // The shown totals are cached once per sheet, so that columnCount, data and headerData agree
    // until the next reset.
    m_totals = m_sheet.shownTotals();
    endResetModel();
}

int MonthSheetModel::dayOfColumn(int column) const
{
    // Column 3 is day 0, so in a 30-day month columns 3 to 32 are days. Any other column gives -1,
    // and so does every column while the sheet has no year.
    const int d = column - FirstDayColumn;
    return m_sheet.year() && d >= 0 && d < m_sheet.dayCount() ? d : -1;
}

int MonthSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sheet.rows().size());
}

int MonthSheetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_sheet.year()) return 0;
    // For example, a 31-day month with four shown totals gives 3 + 31 + 4 = 38 columns.
    return FirstDayColumn + m_sheet.dayCount() + int(m_totals.size());
}

QVariant MonthSheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const MonthSheetRow& row = m_sheet.rows()[size_t(index.row())];
    const int c = index.column();
    const int day = dayOfColumn(c);
    if (day >= 0) {
        const MonthSheetCell& cell = row.days[size_t(day)];
        switch (role) {
        case Qt::DisplayRole: return cell.mark;
        case Qt::ForegroundRole: return QColor::fromRgb(MonthSheet::markRgb(cell.mark));
        case Qt::BackgroundRole:
            // Only rest days get a background; working days return an empty value, so the view's
            // default applies.
            return m_sheet.isRestDay(day) ? QVariant(QColor::fromRgb(MonthSheet::RestDayRgb)) : QVariant();
        case Qt::ToolTipRole: return PlainText::tooltip(MonthSheet::cellTooltip(cell));
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        default: return {};
        }
    }
    // Employee columns are left-aligned and total columns are centred.
    if (role == Qt::TextAlignmentRole) return int(c < FirstDayColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    if (c == 0) return row.bm;
    if (c == 1) return row.xm;
    if (c == 2) return row.ygbh;
    // Past the days, the column offset picks an entry of m_totals, and that entry, not the offset,
    // indexes row.totals. In a 31-day month, column 35 reads m_totals[1].
    const int t = m_totals[size_t(c - FirstDayColumn - m_sheet.dayCount())];
    // Totals counted in hours are turned into text by totalText; every other total is returned as
    // its raw number.
    if (MonthSheet::inHours(t)) return MonthSheet::totalText(t, row.totals[size_t(t)]);
    return row.totals[size_t(t)];
}

QVariant MonthSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    const int day = dayOfColumn(section);
    static const QStringList weekdays{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                                      QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
    if (day >= 0) {
        const QDate d = m_sheet.date(day);
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one into weekdays.
        if (role == Qt::DisplayRole) return QStringLiteral("%1\n%2").arg(d.day()).arg(weekdays[d.dayOfWeek() - 1]);
        if (role == Qt::ToolTipRole) {
            const QString kind = m_sheet.isRestDay(day) ? QStringLiteral("休息日") : QStringLiteral("工作日");
            // The date is followed by its kind, plus （已调整） when the work calendar holds an
            // exception for it.
            return d.toString(QStringLiteral("yyyy-MM-dd ")) + kind +
                   (m_sheet.calendar().isException(d) ? QStringLiteral("（已调整）") : QString());
        }
        if (role == Qt::BackgroundRole && m_sheet.isRestDay(day)) return QColor::fromRgb(MonthSheet::RestDayRgb);
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    if (section == 0) return QStringLiteral("部门");
    if (section == 1) return QStringLiteral("姓名");
    if (section == 2) return QStringLiteral("员工编号");
    const size_t t = size_t(section - FirstDayColumn - m_sheet.dayCount());
    // A section past the last total gets no title.
    return t < m_totals.size() ? MonthSheet::totalTitles().value(m_totals[t]) : QVariant();
}
