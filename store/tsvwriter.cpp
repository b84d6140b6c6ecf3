/*
 * Writes strings, Values, data sets and query results as tab-separated lines on a borrowed
 * QTextStream. Every cell passes through field, which escapes it, and writeLine joins the escaped
 * fields. Headers are written like any text row.
 */
#include "store/tsvwriter.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/value.h"

void TsvWriter::writeRow(const QStringList& texts)
{
    QStringList fields;
    for (const QString& text : texts) fields << field(text);
    writeLine(fields);
}

void TsvWriter::writeRow(const std::vector<Value>& values)
{
    QStringList fields;
    for (const Value& v : values) fields << field(v);
    writeLine(fields);
}

void TsvWriter::writeLine(const QStringList& fields)
{
    m_out << fields.join(u'\t') << '\n';
}

void TsvWriter::writeTable(const DataSet& data, const QStringList& columns)
{
    // Each name is resolved to an index once, before any row is written, and every row then reads
    // those indexes.
    const QStringList names = columns.isEmpty() ? data.fieldNames() : columns;
    std::vector<int> indexes;
    for (const QString& name : names) indexes.push_back(data.fieldIndex(name));
    writeRow(names);
    for (int row = 0; row < data.recordCount(); ++row) {
        std::vector<Value> values;
        for (int col : indexes) values.push_back(data.valueAt(row, col));
        writeRow(values);
    }
}

QString TsvWriter::field(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        // A literal backslash is doubled, so a backslash followed by t prints as \\t and a real
        // tab prints as \t, and the two stay apart.
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString TsvWriter::field(const Value& value)
{
    // Null prints as \N while an empty text prints as nothing, and a text "\N" becomes "\\N", so
    // null stays distinguishable.
    return value.isNull() ? QStringLiteral("\\N") : field(value.toStorageText());
}

void TsvWriter::writeResult(const QueryResult& result)
{
    QStringList names;
    for (const auto& c : result.columns) names << c.name;
    writeRow(names);
    for (const auto& row : result.rows) writeRow(row);
}
