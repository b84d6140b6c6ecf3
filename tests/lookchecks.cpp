/*
 * Reports the first visible sign that a window looks wrong to a user, as a sentence, or an empty
 * string when nothing is found. clippedText walks every descendant of the window and measures its
 * text with that widget's own font. overlapping compares each pair of the given widgets by their
 * rectangles in global coordinates. Hidden widgets are skipped, so both checks only mean something
 * once the window is shown and laid out.
 */
#include "lookchecks.h"
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Maps to global coordinates so that widgets with different parents can be compared.
QRect onScreen(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Falls back to the class name when the widget has no object name.
QString describe(QWidget* w)
{
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
}

} // namespace

QString LookChecks::clippedText(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QFontMetrics fm(w->font());
        // Word-wrapped and rich-text labels are skipped, because one line's advance says nothing
        // about them. contentsRect leaves out the frame and margins.
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty() && l->textFormat() != Qt::RichText &&
                                                  fm.horizontalAdvance(l->text()) > l->contentsRect().width())
            return QStringLiteral("the label “%1” is cut off").arg(l->text());
        // A few pixels of slack are required: a 92 px text in a 96 px button gives 100 > 96 and is
        // reported.
        if (auto* b = qobject_cast<QPushButton*>(w); b && fm.horizontalAdvance(b->text()) + 8 > b->width())
            return QStringLiteral("the button “%1” is cut off").arg(b->text());
        if (auto* b = qobject_cast<QToolButton*>(w); b && fm.horizontalAdvance(b->text()) + 4 > b->width())
            return QStringLiteral("the button “%1” is cut off").arg(b->text());
        if (auto* d = qobject_cast<QDateEdit*>(w)) {
            // The text is measured against the inner line edit that shows it. A date box without
            // one is passed over.
            auto* edit = d->findChild<QLineEdit*>();
            if (edit && fm.horizontalAdvance(d->text()) + 2 > edit->width())
                return QStringLiteral("the date “%1” is cut off").arg(d->text());
        }
    }
    return {};
}

QString LookChecks::overlapping(const QList<QWidget*>& widgets)
{
    // Each unordered pair is tried once, in list order.
    for (int i = 0; i < widgets.size(); ++i)
        for (int j = i + 1; j < widgets.size(); ++j) {
            if (!widgets[i]->isVisible() || !widgets[j]->isVisible()) continue;
            if (onScreen(widgets[i]).intersects(onScreen(widgets[j])))
                return QStringLiteral("%1 overlaps %2").arg(describe(widgets[i]), describe(widgets[j]));
        }
    return {};
}
