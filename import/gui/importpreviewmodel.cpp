/*
 * Shows the preview's first rows in a table view as they were read, setting the title row apart
 * and marking the columns the import will read. setPreview copies the rows, roles and title row
 * inside a model reset, so views fetch everything again; data and headerData then answer only from
 * these copies. Rows above the title row are greyed as not read, and each horizontal header shows
 * the column's number over its role caption.
 */
#include "import/gui/importpreviewmodel.h"
#include "store/datetexts.h"
#include "store/value.h"
#include <QBrush>
#include <QColor>
#include <QFont>

void ImportPreviewModel::setPreview(const ImportPreview& preview, const std::vector<ColumnRole>& roles, int titleRow)
{
    beginResetModel();
    m_rows = preview.firstRows;
    // The roles list may be longer than the widest row, and a column given a role still gets a
    // header then.
    m_columns = std::max(preview.columnCount, int(roles.size()));
    m_roles = roles;
    m_titleRow = titleRow;
    endResetModel();
}

ColumnRole ImportPreviewModel::roleOf(int column) const
{
    // Negative columns and columns past the roles list count as not imported, so no index goes out
    // of range.
    return column >= 0 && size_t(column) < m_roles.size() ? m_roles[size_t(column)] : ColumnRole::None;
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int ImportPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QString ImportPreviewModel::cellText(const SheetCell& c)
{
    switch (c.kind) {
    case SheetCell::Kind::Number: return Value(c.number).toStorageText();
    case SheetCell::Kind::DateTime:
        // A date-time at exactly midnight shows as a date alone, so a date column gains no 00:00.
        return c.dateTime.secondOfDay() == 0 ? DateTexts::formatDate(c.dateTime) : DateTexts::formatDateTime(c.dateTime);
    case SheetCell::Kind::Empty: return QString();
    default: return c.text;
    }
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const SheetRow& row = m_rows[size_t(index.row())];
    // row.number is the sheet's own row number, not the view position, so it is what m_titleRow is
    // compared with.
    const bool isTitle = row.number == m_titleRow;
    switch (role) {
    case Qt::DisplayRole:
        return size_t(index.column()) < row.cells.size() ? cellText(row.cells[size_t(index.column())]) : QString();
    case Qt::FontRole:
        if (isTitle) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        // The title row's colour is chosen before the greying and the read-column colour, so it
        // wins over both.
        if (isTitle) return QBrush(QColor(255, 236, 179));
        // A title row of 0 or less means there is none, so no row is greyed.
        if (m_titleRow > 0 && row.number < m_titleRow) return QBrush(QColor(235, 235, 235)); // above the titles: not read
        if (roleOf(index.column()) != ColumnRole::None) return QBrush(QColor(220, 242, 220));
        return {};
    case Qt::ForegroundRole:
        if (m_titleRow > 0 && row.number < m_titleRow) return QBrush(QColor(110, 110, 110));
        return {};
    default: return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section < int(m_rows.size())) return m_rows[size_t(section)].number;
        return {};
    }
    if (role == Qt::DisplayRole) return QStringLiteral("%1\n%2").arg(section + 1).arg(ColumnRoles::caption(roleOf(section)));
    if (role == Qt::ToolTipRole) return QStringLiteral("第 %1 列：点击设置这一列导入为什么").arg(section + 1);
    if (role == Qt::FontRole && roleOf(section) != ColumnRole::None) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}
