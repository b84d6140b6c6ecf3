#pragma once
#include "import/sheetdata.h"
#include <QString>
#include <QStringList>
#include <vector>

// Where a title row puts the punch columns. Time clocks of other makes title
// them in other words; the punch time may also come as a date column and a
// time column, joined.
struct PunchLayout {
    enum Column { Dept, Name, Number, PunchTime, ColumnCount }; // bm, xm, ygbh, dksj
    // The column of each, -1 when missing; with a time column, PunchTime is
    // the date column.
    int column[ColumnCount] = {-1, -1, -1, -1};
    int timeColumn = -1;
    // The titles as the file writes them, for messages.
    QString title[ColumnCount];
    QString timeTitle;

    bool joinsDateAndTime() const { return timeColumn >= 0; }
    // A number and a punch time: all an import needs.
    bool usable() const;
    // The title a row without a punch time lacks: "日期时间", "打卡时间", "时间"...
    const QString& punchTimeTitle() const { return joinsDateAndTime() ? timeTitle : title[PunchTime]; }

    // A cell as a title: trimmed text, a number as written.
    static QString titleOf(const SheetCell& c);
    // A column's own title wins over its other words where a row holds both.
    static PunchLayout find(const std::vector<SheetCell>& titles);
    // The missing columns an import needs, with the words each accepts:
    // “登记号码”（或“工号”、…）、…
    QStringList missingColumns() const;
};
