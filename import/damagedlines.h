#pragma once
#include "store/errors.h"
#include <vector>

// Damaged lines in a clock's log (cut short, NUL bytes): the import is
// refused unless the user agrees to skip them. The message lists the first
// ten by line number and the count.
class DamagedLines : public CommandRefused {
public:
    DamagedLines(const QString& path, std::vector<int> lines, int count);

    const QString& path() const { return m_path; }
    const std::vector<int>& firstLines() const { return m_lines; }
    int count() const { return m_count; }

    static constexpr int Listed = 10;

private:
    QString m_path;
    std::vector<int> m_lines;
    int m_count;
};
