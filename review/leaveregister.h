#pragma once
#include "session/leave.h"
#include <QList>
#include <QStringList>

class Database;

// Registers and removes leave entries, refusing what would make the calendar
// wrong. Each call is one transaction: a refusal or a failure writes nothing.
// A half day added to, or removed from, a day already analysed cancels that
// day's analysis, so the next run analyses it with or without the half.
class LeaveRegister {
public:
    explicit LeaveRegister(Database& db) : m_db(db) {}

    // The entries as written, with their ids.
    std::vector<LeaveEntry> add(const std::vector<LeaveEntry>& entries);
    LeaveEntry add(const LeaveEntry& entry) { return add(std::vector<LeaveEntry>{entry}).front(); }
    // The entries removed.
    std::vector<LeaveEntry> remove(const QList<qint64>& ids);

    // What the last call did besides its entries: "已取消 … 的分析" lines.
    QStringList notes() const { return m_notes; }

private:
    void check(const LeaveEntry& e);
    void cancelAnalysis(const LeaveEntry& e);

    Database& m_db;
    QStringList m_notes;
};
