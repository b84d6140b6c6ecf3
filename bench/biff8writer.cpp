/*
 * Builds Excel 97-2003 (BIFF8) or Excel 5.0/95 (BIFF5) workbook streams from sheets of typed
 * cells, and wraps them in an OLE compound file. workbookStream first collects the distinct texts
 * for the shared string table. It then writes the globals: BOF, optional FILEPASS, code page, date
 * mode, fonts, formats, XFs, one BOUNDSHEET per sheet, SST and EOF. Each sheet stream is appended
 * after that, and its offset is patched back into its BOUNDSHEET. Cells pass through rowRecords
 * and cellRecord, which pick a record type from the cell kind and the Options. Writing carries the
 * options, the string-index map and the narrow encoder across all these calls.
 */
#include "bench/biff8writer.h"
#include <QFile>
#include <QHash>
#include <QStringEncoder>
#include <QStringList>
#include <cmath>
#include <optional>
#include <cstring>
#include <stdexcept>

namespace {

// Builds a little-endian byte buffer: u16(0x0809) appends 09 then 08, and u32 writes its low half
// first.
class Bytes {
public:
    void u8(unsigned v) { m_b.append(char(v & 0xFF)); }
    void u16(unsigned v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(v & 0xFFFF); u16(v >> 16); }
    // Copies the IEEE 754 bits of the double and writes the low 32 bits first.
    void f64(double d)
    {
        quint64 v;
        std::memcpy(&v, &d, 8);
        u32(quint32(v));
        u32(quint32(v >> 32));
    }
    // Writes each UTF-16 code unit as two bytes, so a character outside the BMP takes four.
    void utf16(const QString& s)
    {
        for (QChar c : s) u16(c.unicode());
    }
    void append(const QByteArray& b) { m_b.append(b); }
    int size() const { return int(m_b.size()); }
    QByteArray& data() { return m_b; }

private:
    QByteArray m_b;
};

// Writes a BIFF record as a two-byte type, a two-byte body length, then the body.
void record(Bytes& out, unsigned type, const QByteArray& body)
{
    out.u16(type);
    out.u16(unsigned(body.size()));
    out.append(body);
}

// Lets the caller fill the body first, so its length is known when the header is written.
template <class F>
void record(Bytes& out, unsigned type, F fill)
{
    Bytes body;
    fill(body);
    record(out, type, body.data());
}

struct Writing {
    const Biff8Writer::Options& o;
    // Maps each distinct text to its SST index. It is filled completely in workbookStream before
    // any LABELSST cell looks a text up.
    QHash<QString, quint32> strings;
    QStringEncoder narrow;

    bool biff5() const { return o.biff5; }
    // Uses Latin-1 when the encoder could not be made valid.
    QByteArray eightBit(const QString& s) { return narrow.isValid() ? QByteArray(narrow(s)) : s.toLatin1(); }
};

// Code page 936 maps to GBK, and 1250–1258 map to the matching name (1251 gives "windows-1251").
// Anything else, 1200 included, falls back to windows-1252.
QStringEncoder encoderFor(int codePage)
{
    if (codePage == 936) return QStringEncoder("GBK");
    if (codePage >= 1250 && codePage <= 1258) return QStringEncoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
    return QStringEncoder("windows-1252");
}

// An empty view counts as fitting.
bool fitsOneByte(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// The BIFF5 body is 8 bytes and the BIFF8 body 16. Kind is 0x0005 for the globals and 0x0010 for a
// worksheet, as the callers pass it.
void bof(Bytes& out, unsigned kind, bool biff5)
{
    record(out, 0x0809, [&](Bytes& b) {
        if (biff5) {
            b.u16(0x0500); b.u16(kind); b.u16(0x0DBB); b.u16(0x07CC);
        } else {
            b.u16(0x0600); b.u16(kind); b.u16(0x0DBB); b.u16(0x07CC); b.u32(0); b.u32(0x06);
        }
    });
}

// A string with a two-byte count: in BIFF8 a flag byte and one- or two-byte
// characters, in BIFF5 the code page's bytes.
void xlString(Bytes& b, Writing& w, const QString& s)
{
    if (w.biff5()) {
        const QByteArray bytes = w.eightBit(s);
        b.u16(unsigned(bytes.size()));
        b.append(bytes);
    } else if (w.o.codePage != 1200) {
        const QByteArray bytes = w.eightBit(s);
        b.u16(unsigned(bytes.size()));
        b.u8(0);
        b.append(bytes);
    } else {
        // Here the count is in UTF-16 units, with flag 0x01 for two-byte characters.
        b.u16(unsigned(s.size()));
        b.u8(0x01);
        b.utf16(s);
    }
}

// Shared strings in SST and CONTINUE records of at most limit bytes. A string
// whose characters go on in the next record starts it with a flag byte.
class SstWriter {
public:
    SstWriter(Bytes& out, int limit) : m_out(out), m_limit(limit) {}
    // A header is never split: if it does not fit in the room left, the current record is closed
    // first.
    void header(const QByteArray& b)
    {
        if (room() < b.size()) next();
        m_cur.append(b);
    }
    // Raw bytes may be split at any byte.
    void raw(const QByteArray& b)
    {
        for (char c : b) {
            if (room() == 0) next();
            m_cur.u8(uchar(c));
        }
    }
    void chars(const QString& s)
    {
        // Starts wide because sst writes flag 0x01 in every header. After a split, the rest of the
        // string decides the width: for "ab中" split before 'b', the rest still holds 中, so it
        // stays wide. After next() the room is the whole limit, so the flag byte and one character
        // fit in the new record.
        bool wide = true; // as the header says
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (room() < (wide ? 2 : 1)) {
                next();
                wide = !fitsOneByte(QStringView(s).mid(i));
                m_cur.u8(wide ? 1 : 0);
            }
            if (wide) m_cur.u16(s[i].unicode());
            else m_cur.u8(s[i].unicode());
        }
    }
    // Emits the last pending record, which holds at least the counts header.
    void finish() { record(m_out, m_type, m_cur.data()); }

private:
    int room() const { return m_limit - m_cur.size(); }
    // The first record is SST (0x00FC); every later one is CONTINUE (0x003C).
    void next()
    {
        record(m_out, m_type, m_cur.data());
        m_cur = Bytes();
        m_type = 0x003C;
    }
    Bytes& m_out;
    int m_limit;
    Bytes m_cur;
    unsigned m_type = 0x00FC;
};

// total counts every text cell, and the second count is the number of distinct strings.
void sst(Bytes& out, const QStringList& strings, quint32 total, int limit)
{
    SstWriter w(out, limit);
    Bytes counts;
    counts.u32(total);
    counts.u32(quint32(strings.size()));
    w.header(counts.data());
    // Decoration is applied only when the caller lowers the limit below the default of 8224.
    // Odd-indexed strings then get flags 0x0C, one formatting run and six phonetic bytes.
    const bool decorated = limit < 8224;
    for (int i = 0; i < strings.size(); ++i) {
        const bool extras = decorated && i % 2 == 1;
        Bytes h;
        h.u16(unsigned(strings[i].size()));
        h.u8(0x01 | (extras ? 0x0C : 0));
        if (extras) { h.u16(1); h.u32(6); }
        w.header(h.data());
        w.chars(strings[i]);
        if (extras) w.raw(QByteArray("\x01\x00\x02\x00" "\x01\x00\x02\x00\x00\x00", 10)); // a run, then phonetic bytes
    }
    w.finish();
}

// RC4 encryption header with a zero salt and verifier.
void filePass(Bytes& out)
{
    record(out, 0x002F, [](Bytes& b) {
        b.u16(1); b.u16(1); b.u16(1);
        for (int i = 0; i < 48; ++i) b.u8(0);
    });
}

// Writes nothing for no ranges; otherwise one record holds all ranges at 8 bytes each.
void mergedCells(Bytes& out, const std::vector<Biff8Writer::Range>& ranges)
{
    if (ranges.empty()) return;
    record(out, 0x00E5, [&](Bytes& b) {
        b.u16(unsigned(ranges.size()));
        for (const auto& r : ranges) { b.u16(r.firstRow); b.u16(r.lastRow); b.u16(r.firstColumn); b.u16(r.lastColumn); }
    });
}

using K = Biff8Writer::Cell::Kind;

// Returns the XF index written in workbookStream: 16 for date-time (including a Formula with
// asDateTime), 17 for date, 18 for time, and 15 (the default cell XF) for everything else.
unsigned xfOf(const Biff8Writer::Cell& cell)
{
    return cell.kind == K::DateTime || cell.asDateTime ? 16 : cell.kind == K::Date ? 17 : cell.kind == K::Time ? 18 : 15;
}

double numberOf(const Biff8Writer::Cell& cell, const Writing& w)
{
    if (cell.kind == K::Number || (cell.kind == K::Formula && !cell.asDateTime)) return cell.number;
    if (cell.kind == K::Formula) return w.o.date1904 ? cell.number - 1462 : cell.number;
    // Date cells count from 1904-01-01 in a 1904 workbook; a time of day does not change.
    const double serial = Biff8Writer::serialOf(cell.dateTime);
    return w.o.date1904 && cell.kind != K::Time ? serial - 1462 : serial;
}

// The RK form of a number, when it has one.
std::optional<quint32> rkOf(double v)
{
    if (v == std::floor(v) && v >= -(1 << 29) && v < (1 << 29)) return quint32(qint32(v) << 2) | 2;
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    if ((bits & 0x3FFFFFFFFULL) == 0) return quint32(bits >> 32);
    return std::nullopt;
}

// Only number and date kinds qualify, and only when rkNumbers is set; formulas always use FORMULA
// records.
bool isRkCell(const Biff8Writer::Cell& cell, const Writing& w)
{
    return w.o.rkNumbers && (cell.kind == K::Number || cell.kind == K::DateTime || cell.kind == K::Date || cell.kind == K::Time)
           && rkOf(numberOf(cell, w));
}

// The 8-byte result field holds the number as a double, or a type byte (0 text, 1 bool, 2 error)
// with its value, ending in 0xFFFF. A 3-byte formula follows.
void formulaRecord(Bytes& sheet, unsigned r, unsigned c, const Biff8Writer::Cell& cell, Writing& w)
{
    record(sheet, 0x0006, [&](Bytes& b) { // the constant 1 (ptgInt) as the formula
        b.u16(r); b.u16(c); b.u16(xfOf(cell));
        switch (cell.kind) {
        case K::FormulaText: b.u8(0); b.u8(0); b.u8(0); b.u8(0); b.u8(0); b.u8(0); b.u16(0xFFFF); break;
        case K::FormulaBool: b.u8(1); b.u8(0); b.u8(cell.number ? 1 : 0); b.u8(0); b.u8(0); b.u8(0); b.u16(0xFFFF); break;
        case K::FormulaError: b.u8(2); b.u8(0); b.u8(unsigned(cell.number)); b.u8(0); b.u8(0); b.u8(0); b.u16(0xFFFF); break;
        default: b.f64(numberOf(cell, w)); break;
        }
        b.u16(0); b.u32(0); b.u16(3); b.u8(0x1E); b.u16(1);
    });
    // A text result goes in a STRING record that directly follows its FORMULA record.
    if (cell.kind == K::FormulaText) record(sheet, 0x0207, [&](Bytes& b) { xlString(b, w, cell.text); });
}

// The checks run in this order: RSTRING for text when richLabels is set, BOOLERR, LABEL (with
// labels or BIFF5), LABELSST by shared-string index, FORMULA, RK, then NUMBER. An Empty cell
// writes nothing.
void cellRecord(Bytes& sheet, unsigned r, unsigned c, const Biff8Writer::Cell& cell, Writing& w)
{
    if (cell.kind == K::Text && w.o.richLabels)
        record(sheet, 0x00D6, [&](Bytes& b) {
            b.u16(r); b.u16(c); b.u16(15); xlString(b, w, cell.text);
            if (w.biff5()) { b.u8(1); b.u8(0); b.u8(0); } else { b.u16(1); b.u16(0); b.u16(0); } // one run: font 0 from the start
        });
    else if (cell.kind == K::Bool)
        record(sheet, 0x0205, [&](Bytes& b) { b.u16(r); b.u16(c); b.u16(15); b.u8(cell.number ? 1 : 0); b.u8(0); });
    else if (cell.kind == K::Text && (w.o.labels || w.biff5()))
        record(sheet, 0x0204, [&](Bytes& b) { b.u16(r); b.u16(c); b.u16(15); xlString(b, w, cell.text); });
    else if (cell.kind == K::Text)
        record(sheet, 0x00FD, [&](Bytes& b) { b.u16(r); b.u16(c); b.u16(15); b.u32(w.strings.value(cell.text)); });
    else if (cell.kind == K::Formula || cell.kind == K::FormulaText || cell.kind == K::FormulaBool || cell.kind == K::FormulaError)
        formulaRecord(sheet, r, c, cell, w);
    else if (isRkCell(cell, w))
        record(sheet, 0x027E, [&](Bytes& b) { b.u16(r); b.u16(c); b.u16(xfOf(cell)); b.u32(*rkOf(numberOf(cell, w))); });
    else if (cell.kind != K::Empty)
        record(sheet, 0x0203, [&](Bytes& b) { b.u16(r); b.u16(c); b.u16(xfOf(cell)); b.f64(numberOf(cell, w)); });
}

// A run of two or more RK cells becomes one MULRK. For example, columns 2–4 give first column 2,
// three (XF, RK) pairs, and last column 4. A single RK cell goes through cellRecord as an RK
// record.
void rowRecords(Bytes& sheet, unsigned r, const Biff8Writer::Row& row, Writing& w)
{
    for (size_t c = 0; c < row.size();) {
        size_t end = c;
        while (end < row.size() && isRkCell(row[end], w)) ++end;
        if (end - c >= 2) { // a run of RK numbers: one MULRK
            record(sheet, 0x00BD, [&](Bytes& b) {
                b.u16(r); b.u16(unsigned(c));
                for (size_t i = c; i < end; ++i) { b.u16(xfOf(row[i])); b.u32(*rkOf(numberOf(row[i], w))); }
                b.u16(unsigned(end - 1));
            });
            c = end;
        } else {
            cellRecord(sheet, r, unsigned(c), row[c], w);
            ++c;
        }
    }
}

// DIMENSIONS gives rows 0 to rows.size() and columns 0 to the longest row's length, both
// exclusive. With rowsReversed, rows are written bottom first but keep their own indices.
QByteArray sheetStream(const std::vector<Biff8Writer::Row>& rows, const std::vector<Biff8Writer::Range>& merged, Writing& w)
{
    Bytes sheet;
    bof(sheet, 0x0010, w.biff5());
    quint16 cols = 0;
    for (const auto& r : rows) cols = std::max<quint16>(cols, quint16(r.size()));
    record(sheet, 0x0200, [&](Bytes& b) { b.u32(0); b.u32(quint32(rows.size())); b.u16(0); b.u16(cols); b.u16(0); });
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t r = w.o.rowsReversed ? rows.size() - 1 - i : i;
        rowRecords(sheet, unsigned(r), rows[r], w);
    }
    mergedCells(sheet, merged);
    record(sheet, 0x000A, QByteArray());
    return sheet.data();
}

// BIFF5 writes a one-byte length and code-page bytes. BIFF8 writes a two-byte length, flag 1 and
// UTF-16. IDs 164–166 are the ones XFs 16–18 point to.
void dateFormat(Bytes& globals, unsigned id, const QString& f, Writing& w)
{
    record(globals, 0x041E, [&](Bytes& b) {
        b.u16(id);
        if (w.biff5()) {
            const QByteArray bytes = w.eightBit(f);
            b.u8(unsigned(bytes.size()));
            b.append(bytes);
        } else {
            b.u16(unsigned(f.size())); b.u8(1); b.utf16(f);
        }
    });
}

QByteArray workbookStream(const std::vector<Biff8Writer::Sheet>& sheets, const Biff8Writer::Options& options)
{
    Writing w{options, {}, encoderFor(options.codePage)};
    QStringList strings;
    quint32 total = 0;
    // For text cells "a", "b", "a", total is 3, strings is [a, b], a maps to 0 and b to 1. Texts
    // are collected even when SST is not written.
    for (const auto& s : sheets)
        for (const auto& row : s.rows)
            for (const auto& c : row)
                if (c.kind == Biff8Writer::Cell::Kind::Text) {
                    ++total;
                    if (!w.strings.contains(c.text)) {
                        w.strings.insert(c.text, quint32(strings.size()));
                        strings << c.text;
                    }
                }

    Bytes globals;
    bof(globals, 0x0005, w.biff5());
    if (options.passwordProtected) filePass(globals);
    record(globals, 0x0042, [&](Bytes& b) { b.u16(unsigned(options.codePage)); }); // CODEPAGE
    record(globals, 0x0022, [&](Bytes& b) { b.u16(options.date1904 ? 1 : 0); });  // DATEMODE
    if (!w.biff5())
        for (int i = 0; i < 4; ++i)
            record(globals, 0x0031, [](Bytes& b) { // FONT Arial
                b.u16(200); b.u16(0); b.u16(0x7FFF); b.u16(400); b.u16(0); b.u8(0); b.u8(0); b.u8(0); b.u8(0);
                b.u8(5); b.u8(1); b.utf16(QStringLiteral("Arial"));
            });
    dateFormat(globals, 164, QStringLiteral("yyyy-mm-dd hh:mm:ss"), w);
    dateFormat(globals, 165, QStringLiteral("yyyy-mm-dd"), w);
    dateFormat(globals, 166, QStringLiteral("hh:mm:ss"), w);
    // Sixteen style XFs, the default cell XF (15), and the cell XFs for
    // date-time (16), date (17) and time (18).
    for (int i = 0; i < 19; ++i)
        record(globals, 0x00E0, [&](Bytes& b) {
            // Every XF uses font 0. Format 0 is used except for XFs 16–18, which use 164–166. XFs
            // 0–14 are style XFs and 15–18 cell XFs, and BIFF8 adds six more bytes.
            b.u16(0); b.u16(i >= 16 ? 164 + (i - 16) : 0); b.u16(i < 15 ? 0xFFF5 : 0x0001); b.u16(0x20);
            b.u16(0); b.u32(0);
            if (!w.biff5()) { b.u32(0); b.u16(0x20C0); }
        });
    // The position field is the first 4 body bytes, at record offset + 4, and is patched once the
    // sheet's start is known. A BOUNDSHEET at 300 with its sheet at 1200 gets 1200 little-endian
    // in bytes 304–307.
    std::vector<int> boundSheetAt;
    for (const auto& s : sheets) {
        boundSheetAt.push_back(globals.size());
        record(globals, 0x0085, [&](Bytes& b) {
            b.u32(0); b.u8(s.hidden ? 1 : 0); b.u8(0);
            if (w.biff5()) {
                const QByteArray name = w.eightBit(s.name);
                b.u8(unsigned(name.size()));
                b.append(name);
            } else {
                b.u8(unsigned(s.name.size())); b.u8(1); b.utf16(s.name);
            }
        });
    }
    // SST is written only for BIFF8 with neither label option, since only LABELSST cells refer to
    // it.
    if (!w.biff5() && !options.labels && !options.richLabels) sst(globals, strings, total, options.stringRecordLimit);
    record(globals, 0x000A, QByteArray());

    QByteArray stream = globals.data();
    for (size_t i = 0; i < sheets.size(); ++i) {
        const quint32 sheetAt = quint32(stream.size());
        for (int k = 0; k < 4; ++k) stream[boundSheetAt[i] + 4 + k] = char((sheetAt >> (8 * k)) & 0xFF);
        // Merged ranges go to the first sheet only.
        stream.append(sheetStream(sheets[i].rows, i == 0 ? options.merged : std::vector<Biff8Writer::Range>(), w));
    }
    return stream;
}

constexpr quint32 EndOfChain = 0xFFFFFFFE, FatSector = 0xFFFFFFFD, FreeSector = 0xFFFFFFFF, NoStream = 0xFFFFFFFF;

// Writes a 128-byte entry. The name is null-terminated in a 64-byte field, and its length is
// counted in bytes with the terminator ("Workbook" gives 18), or 0 for an empty name. Types are 5
// for root, 2 for stream and 0 for unused.
void directoryEntry(Bytes& d, const QString& name, unsigned type, quint32 child, quint32 right, quint32 start,
                    quint32 size)
{
    const int before = d.size();
    d.utf16(name);
    d.u16(0);
    while (d.size() - before < 64) d.u8(0);
    d.u16(name.isEmpty() ? 0 : unsigned((name.size() + 1) * 2));
    d.u8(type);
    d.u8(1);          // black
    d.u32(NoStream);  // left
    d.u32(right);
    d.u32(child);
    for (int i = 0; i < 16 + 4 + 16; ++i) d.u8(0); // class id, state, times
    d.u32(start);
    d.u32(size);
    d.u32(0);
}

using Streams = std::vector<std::pair<QString, QByteArray>>;

// Streams one after another in whole sectors, each padded to 4096 bytes: a
// smaller one would belong in the mini stream (Excel pads too). The directory
// lists them as a chain of right siblings under the root.
QByteArray compoundFile(Streams streams)
{
    // With the root, three streams fill the one 512-byte directory sector of four entries.
    if (streams.size() > 3) throw std::runtime_error("at most three streams");
    std::vector<quint32> first, sectors;
    quint32 dataSectors = 0;
    for (auto& [name, data] : streams) {
        // Streams are padded in place, so the sizes later written in the directory are the padded
        // ones, at least 4096, which keeps readers out of the mini stream.
        if (data.size() < 4096) data.append(QByteArray(4096 - data.size(), '\0'));
        first.push_back(dataSectors);
        sectors.push_back(quint32((data.size() + 511) / 512));
        dataSectors += sectors.back();
    }
    // Each FAT sector maps 128 sectors, including the directory and the FAT sectors themselves.
    // With 200 data sectors, (200+1+1+127)/128 = 2, so two FAT sectors; rechecking with 2 gives 2,
    // so the loop stops.
    quint32 fatSectors = 1;
    while ((dataSectors + 1 + fatSectors + 127) / 128 > fatSectors) ++fatSectors;
    // The header holds only 109 FAT sector ids.
    if (fatSectors > 109) throw std::runtime_error("workbook too large for a compound file without DIFAT");
    // Data sectors come first, then the directory sector, then the FAT.
    const quint32 dirSector = dataSectors, firstFat = dataSectors + 1;

    Bytes h;
    h.append(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    for (int i = 0; i < 16; ++i) h.u8(0);
    // Minor version 0x3E, major version 3, byte order 0xFFFE, 512-byte sectors (shift 9) and
    // 64-byte mini sectors (shift 6).
    h.u16(0x003E); h.u16(0x0003); h.u16(0xFFFE); h.u16(9); h.u16(6);
    for (int i = 0; i < 6; ++i) h.u8(0);
    h.u32(0); h.u32(fatSectors); h.u32(dirSector); h.u32(0); h.u32(4096);
    h.u32(EndOfChain); h.u32(0); h.u32(EndOfChain); h.u32(0);
    for (quint32 i = 0; i < 109; ++i) h.u32(i < fatSectors ? firstFat + i : FreeSector);

    QByteArray data;
    for (const auto& s : streams) {
        data.append(s.second);
        // Each stream is padded to a whole sector. Earlier data is already sector-aligned, so the
        // remainder belongs to this stream alone.
        data.append(QByteArray(int(data.size() % 512 ? 512 - data.size() % 512 : 0), '\0'));
    }

    Bytes dir;
    // Root's child is entry 1, and each stream's right sibling is the next entry. With two
    // streams, entry 1 points to 2 and entry 2 to none. Root has no mini stream.
    directoryEntry(dir, QStringLiteral("Root Entry"), 5, 1, NoStream, EndOfChain, 0);
    for (size_t i = 0; i < streams.size(); ++i)
        directoryEntry(dir, streams[i].first, 2, NoStream, i + 1 < streams.size() ? quint32(i + 2) : NoStream, first[i],
                       quint32(streams[i].second.size()));
    // Unused entries fill the directory sector up to four entries.
    for (size_t i = streams.size() + 1; i < 4; ++i) directoryEntry(dir, QString(), 0, NoStream, NoStream, 0, 0);

    Bytes fat;
    for (size_t s = 0; s < streams.size(); ++s)
        for (quint32 i = 0; i < sectors[s]; ++i) fat.u32(i + 1 == sectors[s] ? EndOfChain : first[s] + i + 1);
    fat.u32(EndOfChain); // directory
    for (quint32 i = 0; i < fatSectors; ++i) fat.u32(FatSector);
    while (fat.size() < int(fatSectors * 512)) fat.u32(FreeSector);

    QByteArray out = h.data();
    out.append(data);
    out.append(dir.data());
    out.append(fat.data());
    return out;
}

// One stream under 4,096 bytes in the mini stream: 64-byte sectors kept in
// the root entry's own chain and chained by the mini FAT, as small files
// from some writers hold their workbook.
QByteArray smallCompoundFile(const QString& name, const QByteArray& stream)
{
    if (stream.size() >= 4096) throw std::runtime_error("not a small stream");
    // 1000 bytes take 16 mini sectors (1024 bytes), which fit in two 512-byte container sectors.
    const quint32 miniSectors = quint32((stream.size() + 63) / 64);
    QByteArray container = stream;
    container.append(QByteArray(int(miniSectors * 64 - stream.size()), '\0'));
    const quint32 containerSectors = quint32((container.size() + 511) / 512);
    container.append(QByteArray(int(containerSectors * 512 - container.size()), '\0'));
    // A stream under 4096 bytes needs at most 8 container sectors, so with the mini FAT and
    // directory one FAT sector covers everything.
    const quint32 miniFatSector = containerSectors, dirSector = containerSectors + 1, fatSector = containerSectors + 2;

    Bytes h;
    h.append(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    for (int i = 0; i < 16; ++i) h.u8(0);
    h.u16(0x003E); h.u16(0x0003); h.u16(0xFFFE); h.u16(9); h.u16(6);
    for (int i = 0; i < 6; ++i) h.u8(0);
    h.u32(0); h.u32(1); h.u32(dirSector); h.u32(0); h.u32(4096);
    h.u32(miniFatSector); h.u32(1); h.u32(EndOfChain); h.u32(0);
    for (quint32 i = 0; i < 109; ++i) h.u32(i == 0 ? fatSector : FreeSector);

    Bytes miniFat;
    for (quint32 i = 0; i < miniSectors; ++i) miniFat.u32(i + 1 == miniSectors ? EndOfChain : i + 1);
    while (miniFat.size() < 512) miniFat.u32(FreeSector);

    Bytes dir;
    // Root's start and size describe the container chain. The stream's start 0 is a mini sector
    // index, and its size under 4096 sends readers to the mini stream.
    directoryEntry(dir, QStringLiteral("Root Entry"), 5, 1, NoStream, 0, miniSectors * 64);
    directoryEntry(dir, name, 2, NoStream, NoStream, 0, quint32(stream.size()));
    for (int i = 2; i < 4; ++i) directoryEntry(dir, QString(), 0, NoStream, NoStream, 0, 0);

    Bytes fat;
    for (quint32 i = 0; i < containerSectors; ++i) fat.u32(i + 1 == containerSectors ? EndOfChain : i + 1);
    fat.u32(EndOfChain); // mini FAT
    fat.u32(EndOfChain); // directory
    fat.u32(FatSector);
    while (fat.size() < 512) fat.u32(FreeSector);

    QByteArray out = h.data();
    out.append(container);
    out.append(miniFat.data());
    out.append(dir.data());
    out.append(fat.data());
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Throws when the file cannot be opened or the write reports an error.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0) throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

void Biff8Writer::write(const QString& path, const QString& sheetName, const std::vector<Row>& rows,
                        const Options& options)
{
    write(path, {{sheetName, rows}}, options);
}

void Biff8Writer::write(const QString& path, const std::vector<Sheet>& sheets, const Options& options)
{
    // Every sheet is checked before anything is built, so an over-long sheet leaves no file
    // behind.
    for (const Sheet& s : sheets)
        if (s.rows.size() > 65536) throw std::runtime_error("more rows than an .xls sheet holds");
    const QString name = options.biff5 ? QStringLiteral("Book") : QStringLiteral("Workbook");
    const QByteArray stream = workbookStream(sheets, options);
    writeFile(path, options.smallStream ? smallCompoundFile(name, stream) : compoundFile({{name, stream}}));
}

void Biff8Writer::write(const QString& path, const std::vector<Sheet>& sheets) { write(path, sheets, Options()); }

// Returns the same bytes write places in the container, without any padding.
QByteArray Biff8Writer::stream(const std::vector<Sheet>& sheets, const Options& options) { return workbookStream(sheets, options); }

void Biff8Writer::write(const QString& path, const QString& sheetName, const std::vector<Row>& rows)
{
    write(path, sheetName, rows, Options());
}

void Biff8Writer::writeCompoundFile(const QString& path, const std::vector<std::pair<QString, QByteArray>>& streams)
{
    // At most three streams are accepted, each padded to 4096 bytes.
    writeFile(path, compoundFile(streams));
}
