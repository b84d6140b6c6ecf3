// Excel 97-2003 (BIFF8) and Excel 5.0/95 (BIFF5/7) workbooks: the compound
// file's Workbook (or Book) stream, read record by record. Only what a punch
// export needs is read: the sheet list, the shared strings, the formats that
// make a number a date, and the cells of one sheet, handed on a row at a time.
#include "import/compoundfile.h"
#include "import/numberformat.h"
#include "import/sheetchoiceneeded.h"
#include "import/sheetreader.h"
#include "store/errors.h"
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Record type codes, read from the first two bytes of each record header; a type not listed here
// is passed over by the globals walk and is not taken as a cell.
enum : quint16 {
    Formula = 0x0006, Eof = 0x000A, DateMode = 0x0022, FilePass = 0x002F, Continue = 0x003C,
    CodePage = 0x0042, BoundSheet = 0x0085, MergedCells = 0x00E5, MulRk = 0x00BD, RString = 0x00D6, Xf = 0x00E0, Sst = 0x00FC,
    LabelSst = 0x00FD, Number = 0x0203, Label = 0x0204, BoolErr = 0x0205, String = 0x0207, Array = 0x0221,
    Table = 0x0236, Rk = 0x027E, Format = 0x041E, ShrFmla = 0x04BC, Bof = 0x0809
};
enum : quint16 { Globals = 0x0005, Worksheet = 0x0010 };

// Beyond this a row is no punch record but a file built to exhaust memory.
constexpr qint64 RowCharLimit = 1024 * 1024;

// The caller must make sure two readable bytes start at p; the value is little-endian whatever the
// host.
quint16 u16At(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32At(const uchar* p) { return qFromLittleEndian<quint32>(p); }

// The eight little-endian bytes are copied bit for bit into a double through memcpy, so no pointer
// is cast to another type.
double f64At(const uchar* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// An RK number: a 30-bit integer or the top of a double, perhaps times 100.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return rk & 1 ? v / 100 : v;
}

// size is the body's length, without the four-byte header. body points into the stream's bytes, so
// it stays valid only while that QByteArray lives unchanged.
struct Record {
    quint16 type = 0;
    quint16 size = 0;
    qint64 at = 0; // of the header
    const uchar* body = nullptr;
};

// Walks the record headers of the stream; stops at the end or at a record
// that runs past it.
class Records {
public:
    // Holds a reference: the stream must outlive the walker. A negative start ends the walk at
    // once.
    Records(const QByteArray& s, qint64 from) : m_s(s), m_at(from) {}
    std::optional<Record> next()
    {
        // Fewer than four bytes left for a header is the end of the stream, not damage: m_cut
        // stays false.
        if (m_at < 0 || m_at + 4 > m_s.size()) return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(m_s.constData()) + m_at;
        Record r{u16At(p), u16At(p + 2), m_at, p + 4};
        // A body running past the stream sets m_cut and does not advance, so every later call also
        // returns nothing; readSheet refuses the sheet on it.
        if (m_at + 4 + r.size > m_s.size()) {
            m_cut = true;
            return std::nullopt;
        }
        m_at += 4 + r.size;
        return r;
    }
    // The position is restored, but a truncated record seen here still leaves m_cut set.
    std::optional<Record> peek()
    {
        const qint64 at = m_at;
        auto r = next();
        m_at = at;
        return r;
    }
    bool cut() const { return m_cut; }
    qint64 position() const { return m_at; }

private:
    const QByteArray& m_s;
    qint64 m_at;
    bool m_cut = false;
};

// The bytes of a record and the CONTINUE records after it, read as one. A
// string's characters that go on in the next record start it with a fresh
// flag byte saying whether they are one or two bytes wide.
class Continued {
public:
    // Later CONTINUE records are pulled in lazily from the shared walker, which moves past them,
    // so the caller's walk resumes after the whole continued record.
    Continued(Records& records, const Record& first) : m_records(records) { m_parts.push_back(first); }

    bool u8(quint8& v) { return bytes(&v, 1); }
    bool u16(quint16& v)
    {
        uchar b[2];
        if (!bytes(b, 2)) return false;
        v = u16At(b);
        return true;
    }
    bool u32(quint32& v)
    {
        uchar b[4];
        if (!bytes(b, 4)) return false;
        v = u32At(b);
        return true;
    }
    // Can pull in the next CONTINUE record as a side effect.
    bool atEnd() { return !ensure(); }
    // Raw bytes across part boundaries, with no flag byte taken at a boundary; false when the
    // record and its continuations end first.
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (!ensure()) return false;
            const qint64 step = qMin<qint64>(n, m_parts[m_part].size - m_at);
            m_at += int(step);
            n -= step;
        }
        return true;
    }
    // count characters, wide or not to begin with.
    bool chars(int count, bool wide, QString& out, QStringDecoder* narrow)
    {
        out.resize(0);
        out.reserve(count);
        while (count > 0) {
            if (m_at >= m_parts[m_part].size) {
                if (!nextPart()) return false;
                quint8 flags;
                if (!bytes(&flags, 1)) return false;
                wide = flags & 1;
            }
            const Record& r = m_parts[m_part];
            const int available = (r.size - m_at) / (wide ? 2 : 1);
            if (available == 0) return false; // half a character before the next record
            const int n = qMin(count, available);
            const uchar* p = r.body + m_at;
            if (wide) {
                for (int i = 0; i < n; ++i) out.append(QChar(u16At(p + 2 * i)));
            } else if (narrow) {
                out.append(narrow->decode(QByteArrayView(p, n)));
            } else {
                out.append(QLatin1String(reinterpret_cast<const char*>(p), n));
            }
            m_at += n * (wide ? 2 : 1);
            count -= n;
        }
        return true;
    }

private:
    // True while the current part has a byte left, else moves to the next part.
    bool ensure() { return m_at < m_parts[m_part].size || nextPart(); }
    // Parts already taken are revisited before the walker is asked again; only a CONTINUE record
    // directly after extends the record, and any other type ends it.
    bool nextPart()
    {
        if (m_part + 1 < m_parts.size()) {
            ++m_part;
        } else {
            const auto r = m_records.peek();
            if (!r || r->type != Continue) return false;
            m_records.next();
            m_parts.push_back(*r);
            ++m_part;
        }
        m_at = 0;
        return true;
    }
    // Byte by byte, so a u16 or u32 can straddle two parts. Unlike chars, no flag byte is taken at
    // a boundary.
    bool bytes(uchar* out, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (!ensure()) return false;
            out[i] = m_parts[m_part].body[m_at++];
        }
        return true;
    }

    Records& m_records;
    std::vector<Record> m_parts;
    size_t m_part = 0;
    int m_at = 0;
};

// Qt codec names by Windows code page. Pages 1250–1258 give null because decoderFor names those
// itself. Any other unlisted page falls back to windows-1252.
const char* codecOf(quint16 codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 874: return "windows-874";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 10000:
    case 32768: return "macintosh";
    case 65001: return "UTF-8";
    case 32769: return "windows-1252";
    default: return codePage >= 1250 && codePage <= 1258 ? nullptr : "windows-1252";
    }
}

// Stateless: a string's bytes never lean on the string before.
QStringDecoder decoderFor(quint16 codePage)
{
    constexpr auto flags = QStringConverter::Flag::Stateless;
    // E.g. code page 1251 becomes "windows-1251".
    if (codePage >= 1250 && codePage <= 1258)
        return QStringDecoder(QByteArray("windows-" + QByteArray::number(codePage)).constData(), flags);
    return QStringDecoder(codecOf(codePage), flags);
}

// The text Excel shows for an error code; an unlisted code shows as '#' with its decimal value,
// e.g. 0x2B gives "#43".
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#%1").arg(code);
    }
}

// Seconds into the day as zero-padded hours, minutes and seconds, e.g. 30600 gives 08:30:00.
QString timeText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// readGlobals must run first: it fills the sheet list, the shared strings, the date flags of the
// XFs and the substream starts that readSheet and filledRows use. m_path is a reference, so the
// caller's path must outlive the object.
class Workbook {
public:
    struct Sheet {
        QString name;
        qint64 offset = -1;
        bool hidden = false;
    };

    // biff5 as the stream's name implied; the globals' BOF version can overrule it.
    Workbook(const QString& path, QByteArray stream, bool biff5) : m_path(path), m_s(std::move(stream)), m_biff5(biff5) {}

    void readGlobals();
    const std::vector<Sheet>& sheets() const { return m_sheets; }
    bool date1904() const { return m_date1904; }
    void readSheet(const Sheet& sheet, RowSink& sink);
    int filledRows(const Sheet& sheet);

    [[noreturn]] void damaged(const QString& detail) const
    {
        SheetReader::fail(m_path, QStringLiteral("不是可读的 Excel 97-2003 工作簿：文件已损坏或不完整（%1）").arg(detail));
    }

private:
    QString shortName(const Record& r, int from);
    bool xlString(Continued& in, int cchBytes, QString& out, bool codePageForNarrow);
    void readSst(Records& records, const Record& first);
    void findSubstreams(qint64 from);
    SheetCell numberCell(double v, quint16 xf) const;
    SheetCell stringCell(QString&& text, int row, int col);
    std::optional<SheetCell> cellOf(Records& records, const Record& r, std::vector<SheetCell>& cells, int& firstCol);

    const QString& m_path;
    const QByteArray m_s;
    bool m_biff5;
    bool m_date1904 = false;
    // windows-1252 until a CODEPAGE record with a valid decoder replaces it; m_codePageSet tells
    // BIFF8 whether narrow strings use it.
    QStringDecoder m_narrow = decoderFor(1252);
    bool m_codePageSet = false;
    std::vector<Sheet> m_sheets;
    // The shared strings in order, indexed by LABELSST cells.
    std::vector<QString> m_strings;
    // By XF number: whether that XF's number format shows a date or a time.
    std::vector<bool> m_dateXf;
    // Stream offset of each top-level BOF after the globals, in file order.
    std::vector<qint64> m_substreams;
};

// A sheet name: a byte count, in BIFF8 a flag byte, then the characters.
QString Workbook::shortName(const Record& r, int from)
{
    if (r.size < from + 1) return QString();
    const int chars = r.body[from];
    // The flag byte exists only in BIFF8; when it lies beyond the record, the name is read narrow.
    const bool wide = !m_biff5 && from + 1 < r.size && (r.body[from + 1] & 1);
    const int start = from + (m_biff5 ? 1 : 2);
    // E.g. BIFF8, from 6, three narrow characters: they start at 8 and need a record of 11 bytes.
    if (start + chars * (wide ? 2 : 1) > r.size) damaged(QStringLiteral("工作表名称超出了记录"));
    const uchar* p = r.body + start;
    if (wide) {
        QString name;
        for (int i = 0; i < chars; ++i) name += QChar(u16At(p + 2 * i));
        return name;
    }
    // BIFF5 names always go through the code page decoder (windows-1252 by default); narrow BIFF8
    // names do only once a CODEPAGE record was read, else Latin-1.
    if (m_biff5 || m_codePageSet) return m_narrow.decode(QByteArrayView(p, chars));
    return QString::fromLatin1(reinterpret_cast<const char*>(p), chars);
}

// A string with a count of one or two bytes; in BIFF8 a flag byte follows
// (rich-text runs and phonetic text, if any, are passed over).
bool Workbook::xlString(Continued& in, int cchBytes, QString& out, bool codePageForNarrow)
{
    // The count is one byte or two as the caller says, for the record type and BIFF version.
    quint16 count = 0;
    if (cchBytes == 1) {
        quint8 c;
        if (!in.u8(c)) return false;
        count = c;
    } else if (!in.u16(count)) {
        return false;
    }
    // BIFF5 strings have no flag byte and are always narrow, decoded in the code page.
    if (m_biff5) return in.chars(count, false, out, &m_narrow);
    quint8 flags;
    if (!in.u8(flags)) return false;
    // Flag 0x08 adds a rich-text run count and 0x04 a phonetic byte count; both kinds of data
    // follow the characters.
    quint16 runs = 0;
    quint32 extra = 0;
    if ((flags & 0x08) && !in.u16(runs)) return false;
    if ((flags & 0x04) && !in.u32(extra)) return false;
    // Shared strings pass false, so their narrow characters stay Latin-1 even with a code page;
    // labels, formats and formula strings pass true.
    const bool narrowInCodePage = codePageForNarrow && m_codePageSet;
    if (!in.chars(count, flags & 1, out, narrowInCodePage ? &m_narrow : nullptr)) return false;
    // E.g. 2 runs and 10 phonetic bytes: 8 bytes skipped, then 10.
    return in.skip(qint64(runs) * 4) && in.skip(extra);
}

// The SST and its CONTINUE records are read as one; the globals walk then resumes after the last
// of them.
void Workbook::readSst(Records& records, const Record& first)
{
    Continued in(records, first);
    quint32 total, unique;
    if (!in.u32(total) || !in.u32(unique)) damaged(QStringLiteral("共享字符串表不完整"));
    // Each string takes three bytes at least: a count that does not fit the
    // stream is not believed.
    m_strings.reserve(qMin<quint32>(unique, quint32(m_s.size() / 3)));
    for (quint32 i = 0; i < unique; ++i) {
        // Some writers count more strings than they write.
        if (in.atEnd()) break;
        QString s;
        if (!xlString(in, 2, s, false)) damaged(QStringLiteral("共享字符串表的第 %1 个字符串不完整").arg(i + 1));
        m_strings.push_back(std::move(s));
    }
}

// Walks the globals substream up to its EOF, then locates every later substream.
void Workbook::readGlobals()
{
    Records records(m_s, 0);
    const auto bof = records.next();
    // The BOF needs four bytes for its version field.
    if (!bof || bof->type != Bof || bof->size < 4)
        SheetReader::fail(m_path, QStringLiteral("不是可读的 Excel 97-2003 工作簿：文件中没有工作簿数据"));
    const quint16 version = u16At(bof->body);
    // 0x0600 reads as BIFF8, 0x0500 as BIFF5; any other version keeps what the stream name
    // implied.
    if (version == 0x0600) m_biff5 = false;
    else if (version == 0x0500) m_biff5 = true;
    // Custom formats by number; XF records name them by number in order.
    QHash<int, bool> formatIsDate;
    std::vector<int> xfFormats;
    while (auto r = records.next()) {
        switch (r->type) {
        case FilePass:
            SheetReader::fail(m_path, QStringLiteral("工作簿设有密码保护（请在 Excel 中取消密码后另存，再导入）"));
        case CodePage:
            if (r->size >= 2) {
                const quint16 cp = u16At(r->body);
                if (cp != 1200) { // BIFF8's own UTF-16 says nothing about single bytes
                    QStringDecoder d = decoderFor(cp);
                    // An unknown code page keeps the decoder in use, and narrow BIFF8 text stays
                    // Latin-1.
                    if (d.isValid()) {
                        m_narrow = std::move(d);
                        m_codePageSet = true;
                    }
                }
            }
            break;
        case DateMode:
            // A value of 1 means the 1904 date system, used for every serial date and handed to
            // the sink.
            if (r->size >= 2) m_date1904 = u16At(r->body) == 1;
            break;
        case BoundSheet:
            // Body: a four-byte stream offset, visibility bits in byte 4, the sheet kind in byte
            // 5, the name from byte 6. Either of the two low visibility bits makes the sheet
            // hidden.
            if (r->size >= 6) {
                const quint8 kind = r->body[5];
                // Charts and macro modules hold no cells.
                if (kind == 0) m_sheets.push_back({shortName(*r, 6), qint64(u32At(r->body)), (r->body[4] & 3) != 0});
                else m_sheets.push_back({QString(), -1, true}); // keeps the substreams' order
            }
            break;
        case Format:
            if (r->size >= 3) {
                // A format whose string is incomplete is simply not recorded; its XFs then fall
                // back to the built-in check.
                Continued in(records, *r);
                quint16 id = 0;
                QString code;
                in.u16(id);
                if (xlString(in, m_biff5 ? 1 : 2, code, true)) formatIsDate.insert(id, NumberFormat::isDateCode(code));
            }
            break;
        case Xf:
            // XFs are numbered by their order here; each names its format number at offset 2.
            if (r->size >= 4) xfFormats.push_back(u16At(r->body + 2));
            break;
        case Sst:
            // BIFF5 has no shared string table: its text cells carry their own strings.
            if (!m_biff5) readSst(records, *r);
            break;
        default:
            break;
        }
        // The walk stops at the globals' EOF, so position() is where the first sheet's substream
        // begins.
        if (r->type == Eof) break;
    }
    m_dateXf.reserve(xfFormats.size());
    // A FORMAT record's verdict wins over the built-in rule for the same number.
    for (int f : xfFormats) m_dateXf.push_back(formatIsDate.contains(f) ? formatIsDate.value(f) : NumberFormat::isBuiltinDate(f));
    findSubstreams(records.position());
}

// Where each substream after the globals starts, in order: what a sheet's
// recorded position is checked against, and what stands in for it when a
// writer recorded it wrong.
void Workbook::findSubstreams(qint64 from)
{
    // Depth counts nested BOF and EOF records, so only top-level substreams are listed.
    Records records(m_s, from);
    int depth = 0;
    while (auto r = records.next()) {
        if (r->type == Bof) {
            if (depth++ == 0) m_substreams.push_back(r->at);
        } else if (r->type == Eof && depth > 0) {
            --depth;
        }
    }
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        Sheet& s = m_sheets[i];
        if (s.name.isNull()) continue; // a chart's or a module's place in the order
        // A recorded offset is believed only when a BOF record sits there.
        const bool atBof = s.offset >= 0 && s.offset + 4 <= m_s.size()
                           && u16At(reinterpret_cast<const uchar*>(m_s.constData()) + s.offset) == Bof;
        // E.g. sheets A, a chart, B, with B's offset wrong: B takes m_substreams[2], since the
        // chart's placeholder still holds index 1.
        if (!atBof) s.offset = i < m_substreams.size() ? m_substreams[i] : -1;
    }
    // From here the sheet list holds only cell sheets, in workbook order.
    std::erase_if(m_sheets, [](const Sheet& s) { return s.name.isNull(); });
}

SheetCell Workbook::numberCell(double v, quint16 xf) const
{
    // Only finite numbers whose XF formats a date; an XF beyond the table leaves a plain number.
    if (xf < m_dateXf.size() && m_dateXf[xf] && std::isfinite(v)) {
        // A time of day alone: only a time column reads it as one.
        if (v >= 0 && v < 1) {
            // E.g. 0.5 gives 43200 s, 12:00:00; 0.9999999 rounds to 86400 and is capped at 86399,
            // 23:59:59.
            const qint64 s = qMin<qint64>(std::llround(v * double(DateTime::SecondsPerDay)), DateTime::SecondsPerDay - 1);
            return SheetCell::ofTime(s, timeText(s));
        }
        // Beyond 9999-12-31 no date exists: it stays a number, which the
        // punch time column refuses by row and column.
        if (isSerialDate(v)) return SheetCell::ofDateTime(serialToDateTime(v, m_date1904));
    }
    return SheetCell::ofNumber(v);
}

SheetCell Workbook::stringCell(QString&& text, int row, int col)
{
    // Row and column are shown 1-based to the user.
    if (text.size() > SheetReader::MaxCellChars)
        damaged(QStringLiteral("第 %1 行第 %2 列的文字超过 %3 个字符").arg(row + 1).arg(col + 1).arg(SheetReader::MaxCellChars));
    return SheetCell::ofText(text);
}

namespace cellkinds {
// The record types whose positions readSheet collects; other records in a sheet are ignored,
// merged ranges aside.
bool isCell(quint16 type)
{
    switch (type) {
    case Formula: case MulRk: case RString: case LabelSst: case Number: case Label: case BoolErr: case Rk:
        return true;
    default:
        return false;
    }
}
} // namespace cellkinds

// The cell a record holds, put in cells; MULRK puts several.
std::optional<SheetCell> Workbook::cellOf(Records& records, const Record& r, std::vector<SheetCell>& cells, int& firstCol)
{
    // Every cell record starts with its row and column (readSheet checked four bytes); the XF is
    // read only when six bytes are there, else 0.
    const int row = u16At(r.body), col = u16At(r.body + 2);
    firstCol = col;
    const quint16 xf = r.size >= 6 ? u16At(r.body + 4) : 0;
    // Refuses the workbook when a record is shorter than its type's fixed layout.
    const auto need = [&](int size) {
        if (r.size < size) damaged(QStringLiteral("第 %1 行第 %2 列的单元格记录不完整").arg(row + 1).arg(col + 1));
    };
    switch (r.type) {
    case Number:
        need(14);
        return numberCell(f64At(r.body + 6), xf);
    case Rk:
        need(10);
        return numberCell(rkValue(u32At(r.body + 6)), xf);
    case MulRk: {
        need(6);
        // After row and column come 6-byte entries of XF and RK, one per column, then a final
        // two-byte field. E.g. a 24-byte body holds 3 cells, at col, col+1 and col+2.
        const int n = (r.size - 6) / 6;
        if (col + n > SheetReader::MaxColumns) damaged(QStringLiteral("第 %1 行的单元格超出了工作表的范围").arg(row + 1));
        // Written straight into the row, and nothing is returned, so readSheet adds no other cell.
        if (cells.size() < size_t(col + n)) cells.resize(size_t(col + n));
        for (int i = 0; i < n; ++i) {
            const uchar* p = r.body + 4 + 6 * i;
            cells[size_t(col + i)] = numberCell(rkValue(u32At(p + 2)), u16At(p));
        }
        return std::nullopt;
    }
    case LabelSst: {
        need(10);
        const quint32 i = u32At(r.body + 6);
        if (i >= m_strings.size()) damaged(QStringLiteral("第 %1 行第 %2 列引用了不存在的共享字符串").arg(row + 1).arg(col + 1));
        // Copied: one shared string may serve many cells.
        return stringCell(QString(m_strings[i]), row, col);
    }
    case Label:
    case RString: {
        need(8);
        // The string starts after the six bytes of row, column and XF; it may go on into CONTINUE
        // records after the cell.
        Record body = r;
        body.body += 6;
        body.size -= 6;
        Continued in(records, body);
        QString text;
        if (!xlString(in, 2, text, true)) damaged(QStringLiteral("第 %1 行第 %2 列的文字不完整").arg(row + 1).arg(col + 1));
        return stringCell(std::move(text), row, col);
    }
    case BoolErr:
        need(8);
        // Byte 7 nonzero marks an error whose code is byte 6; otherwise byte 6 is a boolean, read
        // as 1 or 0.
        if (r.body[7]) return SheetCell::ofUnresolved(QStringLiteral("错误值“%1”").arg(errorText(r.body[6])));
        return SheetCell::ofNumber(r.body[6] ? 1 : 0);
    case Formula: {
        need(14);
        const uchar* v = r.body + 6;
        // The eight result bytes hold a double unless their last two are 0xFFFF; then byte 0 gives
        // the result's kind.
        if (u16At(v + 6) != 0xFFFF) return numberCell(f64At(v), xf);
        switch (v[0]) {
        case 0: { // the text follows in a STRING record
            // The text sits in the next STRING record, perhaps after ARRAY, SHRFMLA or TABLE
            // records; any other record means no text arrives, and the cell is empty.
            while (auto next = records.peek()) {
                if (next->type == Array || next->type == ShrFmla || next->type == Table) {
                    records.next();
                    continue;
                }
                if (next->type != String) break;
                records.next();
                Continued in(records, *next);
                QString text;
                if (!xlString(in, 2, text, true)) damaged(QStringLiteral("第 %1 行第 %2 列的公式结果不完整").arg(row + 1).arg(col + 1));
                return stringCell(std::move(text), row, col);
            }
            return SheetCell();
        }
        case 1: return SheetCell::ofNumber(v[2] ? 1 : 0);
        case 2: return SheetCell::ofUnresolved(QStringLiteral("错误值“%1”").arg(errorText(v[2])));
        default: return SheetCell(); // an empty text
        }
    }
    default:
        return std::nullopt;
    }
}

// Two passes: the first notes where each cell record lies and collects merged ranges, the second
// decodes the cells row by row into the sink.
void Workbook::readSheet(const Sheet& sheet, RowSink& sink)
{
    if (sheet.offset < 0) damaged(QStringLiteral("找不到工作表“%1”的数据").arg(sheet.name));
    Records records(m_s, sheet.offset);
    const auto bof = records.next();
    if (!bof || bof->type != Bof) damaged(QStringLiteral("找不到工作表“%1”的数据").arg(sheet.name));
    // Writers put cells in row order, or nearly: the cell records' places,
    // sorted by row when they are not, let rows go out one at a time.
    struct Place {
        quint16 row;
        qint64 at;
    };
    std::vector<Place> places;
    std::vector<CellRange> merged;
    bool sorted = true;
    // Depth 1 is the sheet itself; records of nested substreams are passed over.
    int depth = 1;
    while (auto r = records.next()) {
        if (r->type == Bof) ++depth;
        else if (r->type == Eof && --depth == 0) break;
        else if (depth == 1 && r->type == MergedCells && r->size >= 2) {
            // The count is capped by the 8-byte ranges the record really holds.
            const int count = qMin<int>(u16At(r->body), (r->size - 2) / 8);
            for (int i = 0; i < count; ++i) {
                const uchar* p = r->body + 2 + 8 * i;
                // Rows become 1-based and columns stay 0-based; inverted ranges are dropped.
                const CellRange range{u16At(p) + 1, u16At(p + 2) + 1, u16At(p + 4), u16At(p + 6)};
                if (range.firstRow <= range.lastRow && range.firstColumn <= range.lastColumn) merged.push_back(range);
            }
        }
        else if (depth == 1 && cellkinds::isCell(r->type) && r->size >= 4) {
            const quint16 row = u16At(r->body);
            sorted = sorted && (places.empty() || places.back().row <= row);
            places.push_back({row, r->at});
        }
    }
    // A record cut short anywhere before the sheet's EOF refuses the whole sheet.
    if (records.cut()) damaged(QStringLiteral("工作表“%1”的数据不完整").arg(sheet.name));
    // Stable: records of one row keep their file order, so a later record for the same cell
    // overwrites an earlier one.
    if (!sorted) std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.row < b.row; });

    sink.begin(sheet.name, m_date1904);
    if (!merged.empty()) sink.merged(std::move(merged));
    std::vector<SheetCell> cells;
    int current = -1;
    qint64 chars = 0;
    // Rows that isEmptyRow finds empty never reach the sink; rows go out 1-based, and the
    // character count starts again for each row.
    const auto flushRow = [&] {
        if (current >= 0 && !SheetReader::isEmptyRow(cells)) sink.row(current + 1, std::move(cells));
        cells.clear();
        chars = 0;
    };
    for (const Place& p : places) {
        if (p.row != current) {
            flushRow();
            current = p.row;
        }
        // Each cell is re-read through its own walker from its noted place, so CONTINUE and STRING
        // records are looked for after that record, not in sorted order.
        Records at(m_s, p.at);
        const Record r = *at.next();
        int col = 0;
        std::optional<SheetCell> cell = cellOf(at, r, cells, col);
        if (col >= SheetReader::MaxColumns) damaged(QStringLiteral("第 %1 行的单元格超出了工作表的范围").arg(current + 1));
        if (!cell) continue;
        // The count covers all cells of a row, so many long cells together can refuse it.
        chars += cell->text.size();
        if (chars > RowCharLimit) damaged(QStringLiteral("第 %1 行的文字超过 %2 个字符").arg(current + 1).arg(RowCharLimit));
        // The row grows to reach the column; the cells in between stay default.
        if (cells.size() <= size_t(col)) cells.resize(size_t(col) + 1);
        cells[size_t(col)] = std::move(*cell);
    }
    flushRow();
}

// Counts the rows readSheet hands on, which are only the non-empty ones; their cells are dropped.
class RowCounter : public RowSink {
public:
    void begin(const QString&, bool) override {}
    void row(int, std::vector<SheetCell>&&) override { ++rows; }
    int rows = 0;
};

// Rows holding anything: what the user recognises a sheet by. A sheet that
// cannot be read shows as empty; it is refused if chosen.
int Workbook::filledRows(const Sheet& sheet)
{
    // A damaged sheet counts 0 rows instead of refusing the whole choice.
    RowCounter counter;
    try {
        readSheet(sheet, counter);
    } catch (const CommandRefused&) {
        return 0;
    }
    return counter.rows;
}

void readWorkbook(const QString& path, QByteArray stream, bool biff5, const SheetChoice& choice, RowSink& sink)
{
    Workbook book(path, std::move(stream), biff5);
    book.readGlobals();
    QStringList names;
    std::vector<bool> hidden;
    for (const auto& s : book.sheets()) {
        names << s.name;
        hidden.push_back(s.hidden);
    }
    // Negative when the workbook leaves the sheet to the user.
    const int found = SheetReader::pickSheet(path, names, choice, hidden);
    if (found < 0) {
        std::vector<SheetSummary> summaries;
        for (const auto& s : book.sheets())
            if (!s.hidden) summaries.push_back({s.name, book.filledRows(s)});
        throw SheetChoiceNeeded(path, choice.name, std::move(summaries));
    }
    book.readSheet(book.sheets()[size_t(found)], sink);
}

} // namespace

namespace SheetReader {

namespace {

// The Workbook (or Book) stream; the file's other bytes are let go.
QByteArray workbookStream(const QString& path, bool& biff5)
{
    // The whole file is read into memory; only the workbook stream outlives this function.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("无法打开文件（%1）").arg(f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) fail(path, QStringLiteral("无法读取文件（%1）").arg(f.errorString()));
    f.close();
    const auto cf = CompoundFile::parse(bytes);
    if (!cf) fail(path, QStringLiteral("不是可读的 Excel 97-2003 工作簿：文件已损坏或不完整"));
    const QStringList streams = cf->streamNames();
    // A password-protected .xlsx is a compound file holding its package encrypted.
    if (streams.contains(QStringLiteral("EncryptedPackage"), Qt::CaseInsensitive))
        fail(path, QStringLiteral("工作簿设有密码保护（请在 Excel 中取消密码后另存，再导入）"));
    biff5 = false;
    std::optional<QByteArray> stream;
    // Names are matched without case, and "Workbook" wins when both streams exist.
    if (streams.contains(QStringLiteral("Workbook"), Qt::CaseInsensitive)) {
        stream = cf->stream(QStringLiteral("Workbook"));
    } else if (streams.contains(QStringLiteral("Book"), Qt::CaseInsensitive)) {
        stream = cf->stream(QStringLiteral("Book"));
        biff5 = true;
    } else {
        fail(path, QStringLiteral("不是可读的 Excel 97-2003 工作簿：文件中没有工作簿数据"));
    }
    // Listed in the directory but not readable from it.
    if (!stream) fail(path, QStringLiteral("不是可读的 Excel 97-2003 工作簿：文件已损坏或不完整"));
    return std::move(*stream);
}

} // namespace

void readXls(const QString& path, const SheetChoice& choice, RowSink& sink)
{
    bool biff5 = false;
    QByteArray stream = workbookStream(path, biff5);
    readWorkbook(path, std::move(stream), biff5, choice, sink);
}

void readBiffStream(const QString& path, const QByteArray& stream, const SheetChoice& choice, RowSink& sink)
{
    // Starts in BIFF8 mode; the stream's BOF version can still switch it to BIFF5.
    readWorkbook(path, stream, false, choice, sink);
}

} // namespace SheetReader
