#pragma once
#include <QList>
#include <QString>

class QWidget;

// What a user sees of a window, checked without pixel positions: each
// returns what is wrong, or an empty text.
namespace LookChecks {

// The first visible label, button or date box under window whose text does not fit it.
QString clippedText(QWidget* window);
// The first two of these widgets (visible ones) that overlap on the screen.
QString overlapping(const QList<QWidget*>& widgets);

} // namespace LookChecks
