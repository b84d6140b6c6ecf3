/*
 * Turns what the reader process produces into bytes with QDataStream and back. Each message starts
 * with Magic and a tag saying whether a sheet, a refusal message or a sheet choice follows. A
 * sheet is its name, date1904, the title cells, then a count of rows, each a row number and its
 * cells; every cell is a kind byte and only the fields that kind uses. decode gives nothing for a
 * wrong magic or tag, an unknown cell kind, a stream gone bad or bytes left over, so encode and
 * decode have to change together.
 */
#include "import/sheetstream.h"
#include <QDataStream>
#include <QIODevice>

namespace SheetStream {

namespace {

constexpr quint32 Magic = 0x54565831; // "TVX1"
enum : quint8 { SheetFollows = 1, RefusalFollows = 2, ChoiceFollows = 3 };

void writeCells(QDataStream& s, const std::vector<SheetCell>& cells)
{
    // The count comes first so that readCells knows how many cells follow.
    s << quint32(cells.size());
    for (const SheetCell& c : cells) {
        // The kind is written as its enum value, so the order of SheetCell::Kind is part of the
        // format.
        s << quint8(c.kind);
        switch (c.kind) {
        case SheetCell::Kind::Empty: break;
        case SheetCell::Kind::Number: s << c.number; break;
        case SheetCell::Kind::Text:
        case SheetCell::Kind::Unresolved: s << c.text; break;
        case SheetCell::Kind::DateTime: s << c.dateTime.seconds(); break;
        // A Time cell keeps both the text the reader found and its seconds.
        case SheetCell::Kind::Time: s << c.text << c.dateTime.seconds(); break;
        }
    }
}

bool readCells(QDataStream& s, std::vector<SheetCell>& cells)
{
    quint32 n = 0;
    s >> n;
    // The loop stops once the stream goes bad, so a damaged count cannot keep it reading past the
    // end.
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        quint8 kind = 0;
        s >> kind;
        SheetCell c;
        switch (kind) {
        // An Empty cell is the default cell and carries no fields.
        case quint8(SheetCell::Kind::Empty): break;
        case quint8(SheetCell::Kind::Number): c.kind = SheetCell::Kind::Number; s >> c.number; break;
        case quint8(SheetCell::Kind::Text): c.kind = SheetCell::Kind::Text; s >> c.text; break;
        case quint8(SheetCell::Kind::Unresolved): c.kind = SheetCell::Kind::Unresolved; s >> c.text; break;
        case quint8(SheetCell::Kind::DateTime): {
            qint64 seconds = 0;
            s >> seconds;
            c = SheetCell::ofDateTime(DateTime::fromSeconds(seconds));
            break;
        }
        case quint8(SheetCell::Kind::Time): {
            QString text;
            qint64 seconds = 0;
            s >> text >> seconds;
            c = SheetCell::ofTime(seconds, text);
            break;
        }
        // An unknown kind rejects the whole stream.
        default: return false;
        }
        cells.push_back(std::move(c));
    }
    // A read cut short inside the last cell shows only in the status.
    return s.status() == QDataStream::Ok;
}

} // namespace

QByteArray encode(const SheetData& sheet)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << Magic << quint8(SheetFollows) << sheet.sheetName << sheet.date1904;
    writeCells(s, sheet.titles);
    s << quint32(sheet.rows.size());
    for (const SheetRow& r : sheet.rows) {
        // Row numbers go as qint32 and titles carry none, as SheetData keeps them.
        s << qint32(r.number);
        writeCells(s, r.cells);
    }
    return out;
}

QByteArray encodeRefusal(const QString& message)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << Magic << quint8(RefusalFollows) << message;
    return out;
}

QByteArray encodeChoice(const SheetChoiceNeeded& choice)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The count of summaries comes before them so that readChoice knows how many to read.
    s << Magic << quint8(ChoiceFollows) << choice.path() << choice.wanted() << quint32(choice.sheets().size());
    for (const SheetSummary& sheet : choice.sheets()) s << sheet.name << qint32(sheet.rows);
    return out;
}

namespace {

std::optional<SheetChoiceNeeded> readChoice(QDataStream& s)
{
    QString path, wanted;
    quint32 count = 0;
    s >> path >> wanted >> count;
    std::vector<SheetSummary> sheets;
    // Stops early once the stream goes bad; the check below then rejects it.
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        SheetSummary sheet;
        qint32 rows = 0;
        s >> sheet.name >> rows;
        sheet.rows = rows;
        sheets.push_back(std::move(sheet));
    }
    // Trailing bytes also reject the choice.
    if (s.status() != QDataStream::Ok || !s.atEnd()) return std::nullopt;
    return SheetChoiceNeeded(path, wanted, std::move(sheets));
}

} // namespace

std::optional<Decoded> decode(const QByteArray& bytes)
{
    QDataStream s(bytes);
    quint32 magic = 0;
    quint8 what = 0;
    s >> magic >> what;
    // Bytes that do not start with Magic are not taken as one of these messages.
    if (magic != Magic) return std::nullopt;
    Decoded d;
    if (what == RefusalFollows) {
        s >> d.refusal;
        if (s.status() != QDataStream::Ok) return std::nullopt;
        return d;
    }
    if (what == ChoiceFollows) {
        d.choiceNeeded = readChoice(s);
        // A choice that could not be read makes the whole result nothing, not a Decoded without a
        // choice.
        if (!d.choiceNeeded) return std::nullopt;
        return d;
    }
    // Any tag other than the three known ones is rejected.
    if (what != SheetFollows) return std::nullopt;
    SheetData sheet;
    s >> sheet.sheetName >> sheet.date1904;
    // Titles are read with the same readCells as rows, with no row number before them.
    if (!readCells(s, sheet.titles)) return std::nullopt;
    quint32 rows = 0;
    s >> rows;
    for (quint32 i = 0; i < rows && s.status() == QDataStream::Ok; ++i) {
        SheetRow r;
        qint32 number = 0;
        s >> number;
        r.number = number;
        if (!readCells(s, r.cells)) return std::nullopt;
        sheet.rows.push_back(std::move(r));
    }
    // A sheet is returned only when every byte was used and none was missing.
    if (s.status() != QDataStream::Ok || !s.atEnd()) return std::nullopt;
    d.sheet = std::move(sheet);
    return d;
}

} // namespace SheetStream
