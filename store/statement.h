#pragma once
#include "store/value.h"
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

struct sqlite3_stmt;
class Database;

// Named parameters: {":dd", value}. Values are always bound, never spliced.
using Params = QList<QPair<QString, Value>>;

struct ResultColumn {
    QString name;
    QString declType; // "DATETIME" marks a date-time column
};

struct QueryResult {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<Value>> rows;
};

// One prepared statement; steps row by row.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const Params& params);
    void bind(int index, const Value& v); // 1-based
    bool step(); // true while a row is available
    void reset();
    // Ready to run again, the bindings kept: for loops that bind every parameter.
    void restart();
    int columnCount() const;
    ResultColumn column(int i) const;
    Value value(int i) const;
    // The same, for a column read row after row: a text equal to the last
    // one read through memo shares its string instead of making another.
    struct TextMemo {
        QByteArray bytes;
        Value value;
    };
    Value value(int i, TextMemo& memo) const;

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    QHash<QString, int> m_indexes;
};
