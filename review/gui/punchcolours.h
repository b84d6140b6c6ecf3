#pragma once
#include "review/punchgrid.h"
#include <QColor>
#include <optional>

// The punch grid's colours: whole rows for the chosen day and for corrected
// punches, the status cell by its word.
namespace PunchColours {

QColor highlightedDay(); // teal
QColor handMarked();     // pure red
QColor dimmedText();     // 重复打卡
std::optional<QColor> statusBackground(PunchGrid::StatusMark mark);
// Of lime, black and white, the text colour that stands out most on a background.
QColor readableTextOn(const QColor& background);
// WCAG contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b);

} // namespace PunchColours
