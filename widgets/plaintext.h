#pragma once
#include <QString>

class QWidget;

// Names, numbers, file names and cell texts come from outside: a label,
// message box or tooltip that guesses at rich text would render "<img ...>"
// as an image (and read the file it names). These show them as typed.
namespace PlainText {

// A tooltip's text as rich text that shows exactly the given characters
// (tooltips have no plain-text setting of their own).
QString tooltip(const QString& text);
// Sets every QLabel inside widget (the widget itself included) to plain text.
void labelsIn(QWidget* widget);

} // namespace PlainText
