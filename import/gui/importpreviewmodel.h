#pragma once
#include "import/importpreview.h"
#include <QAbstractTableModel>

// The preview's first rows as the file holds them: each column's header is
// the role the import gives it, the title row and the columns read stand out.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setPreview(const ImportPreview& preview, const std::vector<ColumnRole>& roles, int titleRow);
    ColumnRole roleOf(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString cellText(const SheetCell& c);

private:
    std::vector<SheetRow> m_rows;
    int m_columns = 0;
    std::vector<ColumnRole> m_roles;
    int m_titleRow = 0;
};
