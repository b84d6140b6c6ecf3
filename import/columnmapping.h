#pragma once
#include "import/punchlayout.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the import makes of a column: one of the punch's parts, or nothing.
enum class ColumnRole { None, Dept, Name, Number, DateTime, Date, Time };

namespace ColumnRoles {

// As the preview's headers show them: 部门, 姓名, 工号, 日期时间, 日期, 时间, 不导入.
QString caption(ColumnRole role);
// As the command line writes them: bm, xm, ygbh, dksj, date, time; "" for None.
QString key(ColumnRole role);
std::optional<ColumnRole> fromKey(const QString& key);
// Every role in the preview's order, None last.
const std::vector<ColumnRole>& all();

// The role of each column (0-based) that a layout of punch columns reads.
std::vector<ColumnRole> ofLayout(const PunchLayout& layout);
// The punch columns a role for each column gives; the title of each from titles.
PunchLayout toLayout(const std::vector<ColumnRole>& roles, const QStringList& titles);

} // namespace ColumnRoles

// Columns the clerk set by hand: a role for some columns, each named by its
// title or by its number from 1, and the title row (from 1; 0: the sheet has
// none, every row is data; unset: the first of the first rows that holds
// every title named).
struct ColumnMapping {
    struct Column {
        ColumnRole role = ColumnRole::None;
        int number = 0; // from 1; 0 when named by title
        QString title;
    };
    std::vector<Column> columns;
    std::optional<int> titleRow;

    // "bm=部门,ygbh=3,dksj=打卡时间": refused (CommandRefused) when a role is
    // unknown, given twice, or a number or punch time is missing.
    static ColumnMapping parse(const QString& columns, std::optional<int> titleRow);
    // One role a column, as the preview sets them; titleRow from 1, or 0.
    static ColumnMapping ofRoles(const std::vector<ColumnRole>& roles, int titleRow);
    // Refused (CommandRefused) without a number column, or without a punch
    // time (one column, or a date and a time), naming the roles it needs.
    void requireComplete() const;
    bool namesTitles() const;
    // The role of each column of a title row with these titles; false when
    // a title named is not among them.
    bool resolve(const QStringList& titles, std::vector<ColumnRole>& roles) const;
};

// Titles of a row as a mapping remembers them: each cell's text trimmed,
// trailing empty cells dropped.
QStringList titlesOfRow(const std::vector<SheetCell>& cells);
