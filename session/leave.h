#pragma once
#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class Database;

// Leave and time away on the calendar: an employee's entry of one type over
// a run of days, or over half of one day. Kept in its own table, made when
// the first entry is written, so files without leave open as before.
enum class LeaveHalf { All, Am, Pm };

namespace LeaveTypes {
constexpr int Count = 9;
// 事假 病假 年假 调休 婚假 产假 丧假 出差 外出, in this order everywhere.
QString name(int type);
// The one-sign mark of the monthly sheet: 事 病 年 调 婚 产 丧 差 外.
QString mark(int type);
std::optional<int> fromName(const QString& name);
// "事假、病假、…" for messages.
QString namesText();
// 出差 and 外出 are work done elsewhere: they count as attendance.
bool countsAsWork(int type);
} // namespace LeaveTypes

struct LeaveEntry {
    qint64 id = 0;
    QString ygbh;
    int type = 0;
    QDate from, to;
    LeaveHalf half = LeaveHalf::All;
    QString note;

    bool covers(const QDate& day) const { return day >= from && day <= to; }
    QString typeName() const { return LeaveTypes::name(type); }
};

namespace LeaveBook {
// "all", "am", "pm".
QString halfKey(LeaveHalf half);
std::optional<LeaveHalf> halfFromKey(const QString& key);

bool hasTable(Database& db);
void ensureTable(Database& db);

// Entries that touch [from, to] (all when from is invalid), of one employee
// when ygbh is not empty; by employee number, first day and id.
std::vector<LeaveEntry> entries(Database& db, const QDate& from = {}, const QDate& to = {}, const QString& ygbh = {});
std::optional<LeaveEntry> find(Database& db, qint64 id);
// The bm and xm of a number's latest record, in kqk or the archive.
std::pair<QString, QString> latestNames(Database& db, const QString& ygbh);
// The half-day entries of one employee, for the analysis.
std::vector<LeaveEntry> halfDays(Database& db, const QString& ygbh);
} // namespace LeaveBook
