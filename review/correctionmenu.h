#pragma once
#include "review/corrections.h"
#include <vector>

// The punch grid's correction menu, and the command line's KEY: each item's
// key, its menu item's objectName and caption, and the command it runs.
struct CorrectionItem {
    // How the punch list shows the result: the one row read again, the list
    // reloaded in time order, or the new row appended.
    enum class Shown { Row, Reloaded, Appended, None };

    int key;             // 0-9
    const char* name;    // the menu item's objectName
    const char* caption;
    void (Corrections::*command)(const CorrectionTarget&); // null for "&6", which only moves a calendar
    Shown shown;
    bool separatorBefore;
};

const std::vector<CorrectionItem>& correctionMenu();
// The item of KEY; CommandRefused when no item has it.
const CorrectionItem& correctionItem(int key);
