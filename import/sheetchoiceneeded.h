#pragma once
#include "store/errors.h"
#include <vector>

struct SheetSummary {
    QString name;
    int rows = 0; // rows holding anything, the title row included
};

// A workbook of several sheets, none named like the file: the user has to say
// which one to read. The message lists the sheets with their row counts.
class SheetChoiceNeeded : public CommandRefused {
public:
    SheetChoiceNeeded(const QString& path, const QString& wanted, std::vector<SheetSummary> sheets);

    const QString& path() const { return m_path; }
    const QString& wanted() const { return m_wanted; }
    const std::vector<SheetSummary>& sheets() const { return m_sheets; }
    // "Sheet1（3 行）"
    static QString describe(const SheetSummary& sheet);

private:
    QString m_path, m_wanted;
    std::vector<SheetSummary> m_sheets;
};
