#pragma once
#include "import/columnmapping.h"
#include "import/punchrows.h"
#include "import/sheetdata.h"
#include <QString>
#include <memory>
#include <vector>

// The sheet a layout reads: for its messages and its serial dates.
struct LayoutSheet {
    QString path;
    QString sheetName;
    bool date1904 = false;
};

// What a layout hands on as it reads: punches, and the rows it passes over
// that the result counts.
class LayoutOutput {
public:
    virtual ~LayoutOutput() = default;
    virtual void punch(ImportedPunch&& p) = 0;
    // A row with a punch time but no employee number: nobody to give it to.
    virtual void withoutNumber(int row) = 0;
    // A row with a number but no punch time (or a result such as 缺卡).
    virtual void withoutTime(int row) = 0;
    // A line of a clock's log that is cut short or garbled.
    virtual void damaged(int row) = 0;
};

// One export format: it recognises a sheet by its first rows, then turns the
// rows into punches as they stream past. A new clock's format is a new file
// under import/layouts/ and a line in its list (layouts.cpp).
class SheetLayout {
public:
    virtual ~SheetLayout() = default;
    // As the result names it: "打卡记录表".
    virtual QString name() const = 0;
    // Given the sheet's first rows (at most FirstRows): the index of the first
    // row of data (the row above it is the title row, if the format has
    // one); -1 when the rows are not this format.
    virtual int recognise(const std::vector<SheetRow>& first) = 0;
    virtual bool hasTitles() const { return true; }
    // Each row after the one recognise gave. Throws ConversionError naming
    // the row and column of a value it cannot read.
    virtual void read(const SheetRow& row, LayoutOutput& out) = 0;
    // The title of the punch time, for "已跳过 N 行：“…”为空".
    virtual QString punchTimeTitle() const = 0;
    // Once recognised: what the layout reads from each column (0-based), as
    // the preview marks them; columns beyond the list are not read.
    virtual std::vector<ColumnRole> roles() const { return {}; }
    // Why the first rows were not this layout, where only it was tried.
    virtual QString notRecognised() const { return {}; }

    static constexpr int FirstRows = 12;
};

namespace SheetLayouts {

// Every format the import knows, in the order they are tried.
std::vector<std::unique_ptr<SheetLayout>> all(const LayoutSheet& sheet);
// A list of punches in the columns the clerk set (or the import remembered):
// read as the punch list is, under the name given.
std::unique_ptr<SheetLayout> mapped(const LayoutSheet& sheet, const ColumnMapping& mapping, const QString& name);

} // namespace SheetLayouts
