#pragma once
#include "store/value.h"
#include <QString>

// What a correction acts on, as a click in the punch grid or a command-line
// argument names it: one kqk row, and the employee and day around it.
struct CorrectionTarget {
    qint64 row = -1;  // the kqk id; -1 when none is chosen
    Value ygbh;       // the employee whose day or punches the command walks; null matches none
    QString day;      // nyr of the day, compared as text
    QString bm, xm;   // the people a "未打卡" row is entered for
};
