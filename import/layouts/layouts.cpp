// The formats the import tries, in order: the more particular first, so that
// a row of times is not taken for a list of punches.
#include "import/sheetlayout.h"

std::unique_ptr<SheetLayout> clockGridLayout(const LayoutSheet& sheet);
std::unique_ptr<SheetLayout> clockLogLayout(const LayoutSheet& sheet);
std::unique_ptr<SheetLayout> dayRowsLayout(const LayoutSheet& sheet);
std::unique_ptr<SheetLayout> punchListLayout(const LayoutSheet& sheet);

namespace SheetLayouts {

std::vector<std::unique_ptr<SheetLayout>> all(const LayoutSheet& sheet)
{
    using Factory = std::unique_ptr<SheetLayout> (*)(const LayoutSheet&);
    static constexpr Factory Formats[] = {clockLogLayout, clockGridLayout, dayRowsLayout, punchListLayout};
    std::vector<std::unique_ptr<SheetLayout>> out;
    for (Factory make : Formats) out.push_back(make(sheet));
    return out;
}

} // namespace SheetLayouts
