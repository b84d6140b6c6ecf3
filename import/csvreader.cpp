// Comma- or tab-separated text, UTF-8 (with or without BOM) or GB18030, the
// first line the titles. Every field arrives as text.
#include "import/sheetreader.h"
#include <QFile>
#include <QStringDecoder>
#include <functional>
#include <optional>

namespace {

// How the bytes read as UTF-8, fed a piece at a time: the first byte that
// is not (-1 when all are), how many bytes are not, how many multi-byte
// characters are. A character cut at the end of a piece waits for the next.
class Utf8Check {
public:
    qsizetype firstInvalid = -1;
    int firstInvalidLine = 0;
    quint8 firstInvalidByte = 0;
    qsizetype invalid = 0;
    qsizetype multiByte = 0;

    // bytes start at offset from in the file, on line line; returns how many
    // were taken (the rest is a character cut short, unless last).
    qsizetype feed(const QByteArray& bytes, qsizetype from, qint64 offset, int& line, bool last)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        const qsizetype n = bytes.size();
        qsizetype i = from;
        while (i < n) {
            const unsigned char c = b[i];
            if (c < 0x80) {
                if (c == '\n') ++line;
                ++i;
                continue;
            }
            int len = 0;
            unsigned lo = 0x80, hi = 0xBF; // the range of the second byte
            if (c >= 0xC2 && c <= 0xDF) len = 2;
            else if (c >= 0xE0 && c <= 0xEF) {
                len = 3;
                if (c == 0xE0) lo = 0xA0;      // no overlong forms
                else if (c == 0xED) hi = 0x9F; // no surrogates
            } else if (c >= 0xF0 && c <= 0xF4) {
                len = 4;
                if (c == 0xF0) lo = 0x90;
                else if (c == 0xF4) hi = 0x8F; // nothing past U+10FFFF
            }
            if (len > 0 && i + len > n && !last) {
                // Cut short here, unless the bytes there already break it.
                bool fine = true;
                for (qsizetype k = i + 1; fine && k < n; ++k) fine = k == i + 1 ? (b[k] >= lo && b[k] <= hi) : (b[k] >= 0x80 && b[k] <= 0xBF);
                if (fine) return i;
            }
            bool ok = len > 0 && i + len <= n && b[i + 1] >= lo && b[i + 1] <= hi;
            for (int k = 2; ok && k < len; ++k) ok = b[i + k] >= 0x80 && b[i + k] <= 0xBF;
            if (ok) {
                ++multiByte;
                i += len;
            } else {
                if (firstInvalid < 0) {
                    firstInvalid = offset + (i - from);
                    firstInvalidLine = line;
                    firstInvalidByte = c;
                }
                ++invalid;
                ++i;
            }
        }
        return i;
    }
};

// The first byte that breaks GB18030's one-, two- and four-byte forms, fed a
// piece at a time like Utf8Check.
class Gb18030Check {
public:
    qsizetype firstInvalid = -1;
    int firstInvalidLine = 0;
    quint8 firstInvalidByte = 0;

    qsizetype feed(const QByteArray& bytes, qsizetype from, qint64 offset, int& line, bool last)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        const qsizetype n = bytes.size();
        const auto lead = [](unsigned char c) { return c >= 0x81 && c <= 0xFE; };
        const auto digit = [](unsigned char c) { return c >= 0x30 && c <= 0x39; };
        qsizetype i = from;
        while (i < n && firstInvalid < 0) {
            const unsigned char c = b[i];
            if (c < 0x80) {
                if (c == '\n') ++line;
                ++i;
            } else if (lead(c) && i + 1 < n && ((b[i + 1] >= 0x40 && b[i + 1] <= 0x7E) || (b[i + 1] >= 0x80 && b[i + 1] <= 0xFE))) {
                i += 2;
            } else if (lead(c) && i + 3 < n && digit(b[i + 1]) && lead(b[i + 2]) && digit(b[i + 3])) {
                i += 4;
            } else if (!last && lead(c) && i + 4 > n) {
                return i; // perhaps a character cut short
            } else {
                firstInvalid = offset + (i - from);
                firstInvalidLine = line;
                firstInvalidByte = c;
            }
        }
        return n;
    }
};

[[noreturn]] void refuseByte(const QString& path, int line, qint64 offset, quint8 byte, const QString& what)
{
    SheetReader::fail(path, QStringLiteral("第 %1 行（文件的第 %2 个字节，0x%3）%4，文件没有导入")
                                .arg(line)
                                .arg(offset + 1)
                                .arg(byte, 2, 16, QLatin1Char('0'))
                                .arg(what));
}

constexpr qint64 Piece = 1 << 20;

// Reads the file a piece at a time, each piece starting where the last one
// stopped taking bytes.
class Pieces {
public:
    Pieces(const QString& path, QFile& f) : m_path(path), m_f(f) {}
    // Appends the next piece to carry; false at the end of the file.
    bool next(QByteArray& carry)
    {
        if (m_f.atEnd()) return false;
        const QByteArray got = m_f.read(Piece);
        if (m_f.error() != QFileDevice::NoError)
            SheetReader::fail(m_path, QStringLiteral("无法读取文件（%1）").arg(m_f.errorString()));
        if (got.contains('\0')) SheetReader::fail(m_path, QStringLiteral("不是文本格式的 .csv 文件"));
        carry.append(got);
        return !got.isEmpty();
    }
    bool atEnd() const { return m_f.atEnd(); }

private:
    const QString& m_path;
    QFile& m_f;
};

enum class Encoding { Utf8, Gb18030 };

// One rule, decided from the whole file: UTF-8 when it has a byte-order mark,
// when all of it is UTF-8, or when it is mostly UTF-8 characters (a UTF-8
// file with a stray byte, refused at that byte); otherwise GB18030, which
// Chinese Windows writes, when all of it is that. Nothing is replaced. The
// file is read twice, a piece at a time: once to decide, once to split.
Encoding encodingOf(const QString& path, QFile& f, bool& bom)
{
    Utf8Check utf8;
    Pieces pieces(path, f);
    QByteArray bytes;
    qint64 at = 0;
    int line = 1;
    bom = false;
    for (bool first = true; pieces.next(bytes); first = false) {
        qsizetype from = 0;
        if (first) {
            bom = bytes.startsWith("\xEF\xBB\xBF");
            from = at = bom ? 3 : 0;
        }
        const qsizetype took = utf8.feed(bytes, from, at, line, pieces.atEnd());
        at += took - from;
        bytes.remove(0, took);
    }
    if (utf8.firstInvalid < 0) return Encoding::Utf8;
    // GB18030 text forms a valid UTF-8 pair now and then, far less often
    // than it breaks one.
    if (bom || utf8.multiByte > 2 * utf8.invalid)
        refuseByte(path, utf8.firstInvalidLine, utf8.firstInvalid, utf8.firstInvalidByte, QStringLiteral("不是有效的 UTF-8 编码"));
    f.seek(0);
    Gb18030Check gb;
    Pieces again(path, f);
    bytes.clear();
    at = 0;
    line = 1;
    while (again.next(bytes)) {
        const qsizetype took = gb.feed(bytes, 0, at, line, again.atEnd());
        if (gb.firstInvalid >= 0)
            refuseByte(path, gb.firstInvalidLine, gb.firstInvalid, gb.firstInvalidByte,
                       QStringLiteral("既不是有效的 UTF-8 编码也不是 GB18030 编码"));
        at += took;
        bytes.remove(0, took);
    }
    return Encoding::Gb18030;
}

QChar separatorOf(QStringView text)
{
    const qsizetype end = text.indexOf(u'\n');
    const QStringView first = text.left(end < 0 ? text.size() : end);
    return first.count(u'\t') > first.count(u',') ? u'\t' : u',';
}

// Splits RFC 4180 style: quoted fields may hold separators, quotes ("") and
// line breaks. Fed the text a piece at a time, each piece ending with a line
// break but the last.
class Splitter {
public:
    Splitter(QChar sep, RowSink& sink) : m_sep(sep), m_sink(sink) {}

    void feed(QStringView text, bool last)
    {
        // Characters taken as they stand are copied as one run: a field grown
        // a character at a time would take twice its size while it grows.
        qsizetype runStart = -1;
        const auto take = [&](qsizetype i) {
            if (runStart < 0) runStart = i;
        };
        const auto flush = [&](qsizetype end) {
            if (runStart < 0) return;
            if (m_field.isEmpty()) m_field = text.mid(runStart, end - runStart).toString();
            else m_field += text.mid(runStart, end - runStart);
            runStart = -1;
        };
        const auto endField = [&](qsizetype end) {
            flush(end);
            m_cells.push_back(m_field.isEmpty() && !m_wasQuoted ? SheetCell() : SheetCell::ofText(m_field));
            m_field = QString();
            m_wasQuoted = false;
        };
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text[i];
            if (m_quoted) {
                if (c == u'"') {
                    flush(i);
                    if (i + 1 < n && text[i + 1] == u'"') {
                        m_field += u'"';
                        ++i;
                    } else m_quoted = false;
                } else {
                    if (c == u'\n') ++m_line;
                    take(i);
                }
            } else if (c == u'"' && m_field.isEmpty() && runStart < 0) {
                m_quoted = m_wasQuoted = true;
            } else if (c == m_sep) {
                endField(i);
            } else if (c == u'\n' || c == u'\r') {
                endField(i);
                if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
                if (!SheetReader::isEmptyRow(m_cells)) m_sink.row(m_recordLine, std::move(m_cells));
                m_cells.clear();
                m_recordLine = ++m_line;
            } else {
                take(i);
            }
        }
        if (!last) {
            flush(n);
            return;
        }
        if (!m_field.isEmpty() || runStart >= 0 || m_wasQuoted || !m_cells.empty()) {
            endField(n);
            if (!SheetReader::isEmptyRow(m_cells)) m_sink.row(m_recordLine, std::move(m_cells));
        }
    }

private:
    QChar m_sep;
    RowSink& m_sink;
    std::vector<SheetCell> m_cells;
    QString m_field;
    bool m_quoted = false, m_wasQuoted = false;
    int m_line = 1, m_recordLine = 1;
};

} // namespace

namespace SheetReader {

void readCsv(const QString& path, const SheetChoice& choice, RowSink& sink)
{
    // One sheet, named like the file.
    const QString sheetName = expectedSheetName(path);
    pickSheet(path, {sheetName}, choice);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("无法打开文件（%1）").arg(f.errorString()));
    bool bom = false;
    const Encoding encoding = encodingOf(path, f, bom);
    f.seek(bom ? 3 : 0);
    QStringDecoder decoder = encoding == Encoding::Utf8 ? QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                                                        : QStringDecoder("GB18030", QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) fail(path, QStringLiteral("文件既不是 UTF-8 也不是 GB18030 编码，文件没有导入"));
    sink.begin(sheetName, false);
    std::optional<Splitter> splitter;
    Pieces pieces(path, f);
    QByteArray bytes;
    qsizetype searched = 0; // a line longer than a piece is not searched again
    // Pieces are cut after a line break, which no character of either
    // encoding holds as a byte: each decodes on its own.
    for (bool last = false; !last;) {
        last = !pieces.next(bytes) || pieces.atEnd();
        const qsizetype nl = QByteArrayView(bytes).sliced(searched).lastIndexOf('\n');
        const qsizetype cut = last ? bytes.size() : nl < 0 ? 0 : searched + nl + 1;
        if (cut == 0 && !last) {
            searched = bytes.size();
            continue;
        }
        const QString text = decoder.decode(QByteArrayView(bytes.constData(), cut));
        if (decoder.hasError()) fail(path, QStringLiteral("文件既不是 UTF-8 也不是 GB18030 编码，文件没有导入"));
        if (!splitter) splitter.emplace(separatorOf(text), sink);
        splitter->feed(text, last);
        bytes.remove(0, cut);
        searched = 0;
    }
}

} // namespace SheetReader
