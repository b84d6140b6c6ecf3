#pragma once
#include <QtGlobal>

class QProgressBar;

// Long work's bar: done of total as it fills ("1200/5000"); with total 0 it only moves.
void showSteps(QProgressBar* bar, qint64 done, qint64 total);
