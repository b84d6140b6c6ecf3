/*
 * Turns one set of rows of cells into a punch export, chosen by the path's suffix. A .xls goes
 * through Biff8Writer, a .xlsx becomes sheet XML handed to writeXlsxSheets, and anything else
 * becomes a UTF-8 CSV of the first sheet.
 */
#include "exportwriter.h"
#include "store/value.h"
#include "xlsxmaker.h"
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace {

using Cell = Biff8Writer::Cell;
using K = Cell::Kind;

// One letter per column: 0 gives A, 3 gives D.
QString columnLetter(size_t c) { return QString(QChar(u'A' + int(c))); }

QString xlsxCell(const QString& ref, const Cell& cell)
{
    // Dates and times go out as serial numbers with style index 1 (date-time), 2 (date) or 3
    // (time). Seventeen significant digits let a double read back unchanged.
    const auto styled = [&](int style, double v) {
        return QStringLiteral(R"(<c r="%1" s="%2"><v>%3</v></c>)").arg(ref).arg(style).arg(v, 0, 'g', 17);
    };
    switch (cell.kind) {
    case K::Text: return inlineCell(ref, cell.text);
    case K::Number: return QStringLiteral(R"(<c r="%1"><v>%2</v></c>)").arg(ref).arg(cell.number, 0, 'g', 17);
    case K::DateTime: return styled(1, Biff8Writer::serialOf(cell.dateTime));
    case K::Date: return styled(2, Biff8Writer::serialOf(cell.dateTime));
    case K::Time: return styled(3, Biff8Writer::serialOf(cell.dateTime));
    default: return QString();
    }
}

QString xlsxRows(const std::vector<Biff8Writer::Row>& rows)
{
    QString xml;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Sheet rows are 1-based: vector entry 0 becomes row 1, and its first cell A1.
        const QString n = QString::number(r + 1);
        xml += QStringLiteral(R"(<row r="%1">)").arg(n);
        for (size_t c = 0; c < rows[r].size(); ++c) xml += xlsxCell(columnLetter(c) + n, rows[r][c]);
        xml += QStringLiteral("</row>");
    }
    return xml;
}

QString csvField(const Cell& cell)
{
    switch (cell.kind) {
    case K::Text: return cell.text;
    case K::Number: return Value(cell.number).toStorageText();
    case K::DateTime: return cell.dateTime.toIso();
    // toIso gives "yyyy-MM-dd HH:mm:ss", so the first 10 characters are the date and the last 8
    // the time. For example, 2010-11-01 07:52:11 gives 2010-11-01 and 07:52:11.
    case K::Date: return cell.dateTime.toIso().left(10);
    case K::Time: return cell.dateTime.toIso().right(8);
    default: return QString();
    }
}

void writeCsv(const QString& path, const std::vector<Biff8Writer::Row>& rows)
{
    QString text;
    for (const auto& row : rows) {
        QStringList fields;
        for (const Cell& c : row) {
            // For example, the field a"b becomes "a""b" once wrapped.
            QString f = csvField(c);
            // Quoted as RFC 4180 has it when the field holds what splits fields.
            if (f.contains(u',') || f.contains(u'"') || f.contains(u'\n'))
                f = u'"' + f.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            fields << f;
        }
        // Each row ends in CR LF.
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    QFile f(path);
    // A failed open or write throws, naming the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

void writeExport(const QString& path, const std::vector<Biff8Writer::Sheet>& sheets)
{
    // The .xls test comes first, and a path ending in .xlsx does not match it; any other suffix
    // falls through to CSV.
    if (path.endsWith(QLatin1String(".xls"))) {
        Biff8Writer::write(path, sheets);
    } else if (path.endsWith(QLatin1String(".xlsx"))) {
        std::vector<std::pair<QString, QString>> xml;
        for (const auto& s : sheets) xml.emplace_back(s.name, xlsxRows(s.rows));
        writeXlsxSheets(path, xml);
    } else {
        writeCsv(path, sheets.front().rows);
    }
}
