/*
 * Reads an .xlsx package back into plain text for tests. readXlsx opens the zip and pulls the
 * shared-string table and the workbook with entry. It lists the sheets in workbook order and
 * parses each numbered worksheet with cells, resolving shared-string indexes against the table
 * read first. readXlsxPart returns one stored entry unparsed. Both functions close the zip on
 * success and on any exception, so a failed read leaves no handle open.
 */
#include "xlsxreader.h"
#include <QFile>
#include <QXmlStreamReader>
#include <stdexcept>
#include <unzip.h>

namespace {

// Throws when the entry is missing or cannot be opened; otherwise reads it whole in 8 KiB chunks
// until unzReadCurrentFile returns 0 at its end.
QByteArray entry(unzFile zip, const char* name)
{
    if (unzLocateFile(zip, name, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        throw std::runtime_error(std::string("no entry ") + name);
    QByteArray data;
    char buf[8192];
    int n;
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) data.append(buf, n);
    unzCloseCurrentFile(zip);
    // A negative count means the read failed partway; it is checked after closing, so the current
    // entry is closed either way.
    if (n < 0) throw std::runtime_error(std::string("bad entry ") + name);
    return data;
}

// Builds the shared-string table in index order: each si element resets the text and each t inside
// it is appended, so an item split into several runs comes back as one string, stored when the si
// ends.
QStringList sharedStrings(const QByteArray& xml)
{
    QStringList strings;
    QXmlStreamReader r(xml);
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) current.clear();
        else if (r.isStartElement() && r.name() == QLatin1String("t")) current += r.readElementText();
        else if (r.isEndElement() && r.name() == QLatin1String("si")) strings << current;
    }
    return strings;
}

// Turns the letters of a cell reference into a zero-based column, base 26 with A as 1: "AB12"
// gives 1, then 1*26+2 = 28, returned as 27; the first digit ends the loop.
int columnOf(const QString& ref)
{
    int col = 0;
    for (QChar c : ref) {
        if (!c.isLetter()) break;
        col = col * 26 + (c.unicode() - 'A' + 1);
    }
    return col - 1;
}

// Each row element starts a new list, so rows come in document order and a row number absent from
// the XML leaves no entry; each cell's text goes at its column, padding earlier columns with empty
// strings.
std::vector<QStringList> cells(const QByteArray& xml, const QStringList& strings)
{
    std::vector<QStringList> rows;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) rows.emplace_back();
        if (!r.isStartElement() || r.name() != QLatin1String("c")) continue;
        const int col = columnOf(r.attributes().value("r").toString());
        const bool shared = r.attributes().value("t") == QLatin1String("s");
        QString text;
        // Reads to the end of this c element, keeping the text of its v child; a cell with no v
        // stays empty.
        while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("v")) text = r.readElementText();
        }
        // For t="s" the value is an index into the shared strings; QStringList::value yields an
        // empty string for an index outside the table.
        if (shared) text = strings.value(text.toInt());
        QStringList& row = rows.back();
        while (row.size() <= col) row << QString();
        row[col] = text;
    }
    return rows;
}

} // namespace

std::vector<ReadSheet> readXlsx(const QString& path)
{
    unzFile zip = unzOpen(QFile::encodeName(path).constData());
    if (!zip) throw std::runtime_error("not a zip file");
    std::vector<ReadSheet> sheets;
    try {
        const QStringList strings = sharedStrings(entry(zip, "xl/sharedStrings.xml"));
        QXmlStreamReader wb(entry(zip, "xl/workbook.xml"));
        // Visits every start element of the workbook and takes the name of each sheet element in
        // document order.
        while (!wb.atEnd())
            if (wb.readNextStartElement() && wb.name() == QLatin1String("sheet"))
                sheets.push_back({wb.attributes().value("name").toString(), {}});
        for (size_t i = 0; i < sheets.size(); ++i) {
            // Sheet i is read from the worksheet entry numbered i + 1, by position in the
            // workbook, so the first sheet element pairs with sheet1.xml.
            const QByteArray name = "xl/worksheets/sheet" + QByteArray::number(qsizetype(i + 1)) + ".xml";
            sheets[i].rows = cells(entry(zip, name.constData()), strings);
        }
    } catch (...) {
        unzClose(zip);
        throw;
    }
    unzClose(zip);
    return sheets;
}

QByteArray readXlsxPart(const QString& path, const char* name)
{
    unzFile zip = unzOpen(QFile::encodeName(path).constData());
    if (!zip) throw std::runtime_error("not a zip file");
    QByteArray data;
    try {
        data = entry(zip, name);
    } catch (...) {
        unzClose(zip);
        throw;
    }
    unzClose(zip);
    return data;
}
