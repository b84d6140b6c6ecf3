/*
 * Builds a bar widget that holds the given buttons in a row, packed to the left or to the right.
 */
#include "widgets/buttonbar.h"
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QWidget>
#include <algorithm>

QWidget* makeButtonBar(QWidget* parent, const QList<QAbstractButton*>& buttons, QSize designed, int firstLeft,
                       Qt::Alignment side)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("buttonBar"));
    auto* h = new QHBoxLayout(bar);
    // firstLeft pads only the side the buttons pack towards, with 4 pixels above and below.
    h->setContentsMargins(side == Qt::AlignRight ? 0 : firstLeft, 4, side == Qt::AlignRight ? firstLeft : 0, 4);
    h->setSpacing(5);
    if (side == Qt::AlignRight) h->addStretch(1);
    for (QAbstractButton* b : buttons) {
        b->setParent(bar);
        // The width and the height each take the larger of the designed size and the caption's
        // size hint.
        b->setFixedSize(std::max(designed.width(), b->sizeHint().width()), std::max(designed.height(), b->sizeHint().height()));
        h->addWidget(b);
    }
    if (side != Qt::AlignRight) h->addStretch(1);
    return bar;
}
