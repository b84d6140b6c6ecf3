/*
 * Holds the fixed table behind the correction menu and looks up its items by key.
 */
#include "review/correctionmenu.h"
#include "store/errors.h"

const std::vector<CorrectionItem>& correctionMenu()
{
    using S = CorrectionItem::Shown;
    // Built once on the first call. Keys run 0 to 9 in order, and key 6 has a null command and
    // Shown::None.
    static const std::vector<CorrectionItem> items = {
        {0, "N01", "&0.取消本条分析", &Corrections::cancelRow, S::Reloaded, false},
        {1, "N11", "&1.正常", &Corrections::markNormal, S::Row, false},
        {2, "N21", "&2.迟到", &Corrections::markLate, S::Row, false},
        {3, "N41", "&3.早退", &Corrections::markEarly, S::Row, false},
        {4, "N31", "&4.删除", &Corrections::deleteRow, S::Row, true},
        {5, "N42", "&5.未打卡", &Corrections::insertMissing, S::Appended, true},
        {6, "N51", "&6.补卡", nullptr, S::None, false},
        {7, "N71", "&7.本日分析不对", &Corrections::cancelDay, S::Reloaded, true},
        {8, "N81", "&8.本日打卡正常", &Corrections::dayNormal, S::Reloaded, false},
        {9, "N91", "&9.取消此人所有分析", &Corrections::cancelPerson, S::Reloaded, true},
    };
    return items;
}

const CorrectionItem& correctionItem(int key)
{
    for (const CorrectionItem& item : correctionMenu())
        if (item.key == key) return item;
    // A linear search over the ten items; an unknown key, such as 10 or -1, is refused rather than
    // given a default.
    throw CommandRefused(QStringLiteral("没有编号为 %1 的更正命令").arg(key));
}
