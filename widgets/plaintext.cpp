/*
 * Helpers that stop outside text from being read as rich text in tooltips and labels.
 */
#include "widgets/plaintext.h"
#include <QLabel>

namespace PlainText {

QString tooltip(const QString& text)
{
    if (text.isEmpty()) return text;
    QString escaped = text.toHtmlEscaped();
    escaped.replace(u'\n', QStringLiteral("<br>"));
    // Example: "a<b\nc" becomes a paragraph holding a&lt;b<br>c; the pre style keeps runs of
    // spaces.
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(escaped);
}

void labelsIn(QWidget* widget)
{
    // findChildren does not include the widget itself, so the widget is set on its own first.
    if (auto* self = qobject_cast<QLabel*>(widget)) self->setTextFormat(Qt::PlainText);
    for (QLabel* l : widget->findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
}

} // namespace PlainText
