#pragma once
#include <QString>
#include <QStringList>

class Database;

// November 2010 (the 1st a Monday, 30 days) with every mark of the monthly sheet:
//   导医组 王五 215: a punch dated 2010-10-31 (not in November) and a late one on the 30th;
//   行政部 张三 213: √ 迟缺 早补 ? · and √ on Saturday the 6th; the 8th is made a rest
//       day (a holiday), Saturday the 13th a workday;
//   行政部 李四 214: a night shift from the 1st to the 2nd, its morning punch on the 2nd;
//       an entered make-up punch not yet counted on the 3rd; a missed morning
//       punch of the night from the 30th, dated the 30th though timed December 1st.
void insertSheetMonth(Database& db);

// 张三's marks, day 1 first, as the sheet must show them.
QStringList zhangSanMarks();
