/*
 * Shows done out of total on a progress bar, or a busy bar when total is unknown.
 */
#include "widgets/stepsbar.h"
#include <QProgressBar>
#include <algorithm>

void showSteps(QProgressBar* bar, qint64 done, qint64 total)
{
    // A range of 0 to 0 turns the bar into an indeterminate busy indicator.
    if (total <= 0) {
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        return;
    }
    // Counts past an int's range are shown in thousandths.
    const int scale = total > 1000000000 ? 1000 : 1;
    bar->setFormat(QStringLiteral("%1/%2").arg(std::min(done, total)).arg(total));
    bar->setTextVisible(true);
    bar->setRange(0, int(total / scale));
    bar->setValue(int(std::min(done, total) / scale));
}
