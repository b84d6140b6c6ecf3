#pragma once
#include <QList>
#include <QSize>

class QAbstractButton;
class QWidget;

// A strip of its own for a window's buttons, so they never lie over a grid
// or a text. Each button keeps its designed size unless its caption needs
// more in the window's font.
QWidget* makeButtonBar(QWidget* parent, const QList<QAbstractButton*>& buttons, QSize designed, int firstLeft,
                       Qt::Alignment side = Qt::AlignLeft);
