#pragma once
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <vector>

class DataSet;
class Value;
struct QueryResult;

// Rows as tab-separated text, as every command-line listing prints them:
// null as \N; backslash, tab, newline and CR escaped, so a row stays a line.
class TsvWriter {
public:
    explicit TsvWriter(QTextStream& out) : m_out(out) {}

    void writeRow(const QStringList& texts);
    void writeRow(const std::vector<Value>& values);
    // A header of the columns, then every row of the data set; all its
    // columns when none are named.
    void writeTable(const DataSet& data, const QStringList& columns = {});
    // A header of the result's columns, then its rows.
    void writeResult(const QueryResult& result);

    static QString field(const QString& text);
    static QString field(const Value& value);

private:
    void writeLine(const QStringList& escapedFields);
    QTextStream& m_out;
};
