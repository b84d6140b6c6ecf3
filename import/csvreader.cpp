// Comma- or tab-separated text, UTF-8 (with or without BOM) or GB18030, the
// first line the titles. Every field arrives as text.
#include "import/sheetreader.h"
#include <QFile>
#include <QStringDecoder>
#include <functional>

namespace {

// How the bytes read as UTF-8: the first byte that is not (-1 when all
// are), how many bytes are not, how many multi-byte characters are.
struct Utf8Check {
    qsizetype firstInvalid = -1;
    qsizetype invalid = 0;
    qsizetype multiByte = 0;
};

Utf8Check checkUtf8(const QByteArray& bytes, qsizetype from)
{
    Utf8Check out;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = from; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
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
        bool ok = len > 0 && i + len <= n && b[i + 1] >= lo && b[i + 1] <= hi;
        for (int k = 2; ok && k < len; ++k) ok = b[i + k] >= 0x80 && b[i + k] <= 0xBF;
        if (ok) {
            ++out.multiByte;
            i += len;
        } else {
            if (out.firstInvalid < 0) out.firstInvalid = i;
            ++out.invalid;
            ++i;
        }
    }
    return out;
}

// The first byte that breaks GB18030's one-, two- and four-byte forms, or -1.
qsizetype firstInvalidGb18030(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    const auto lead = [](unsigned char c) { return c >= 0x81 && c <= 0xFE; };
    const auto digit = [](unsigned char c) { return c >= 0x30 && c <= 0x39; };
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) ++i;
        else if (lead(c) && i + 1 < n && ((b[i + 1] >= 0x40 && b[i + 1] <= 0x7E) || (b[i + 1] >= 0x80 && b[i + 1] <= 0xFE)))
            i += 2;
        else if (lead(c) && i + 3 < n && digit(b[i + 1]) && lead(b[i + 2]) && digit(b[i + 3]))
            i += 4;
        else
            return i;
    }
    return -1;
}

int lineOf(const QByteArray& bytes, qsizetype offset)
{
    return int(QByteArrayView(bytes.constData(), offset).count('\n')) + 1;
}

[[noreturn]] void refuseByte(const QString& path, const QByteArray& bytes, qsizetype offset, const QString& what)
{
    SheetReader::fail(path, QStringLiteral("第 %1 行（文件的第 %2 个字节，0x%3）%4，文件没有导入")
                                .arg(lineOf(bytes, offset))
                                .arg(offset + 1)
                                .arg(quint8(bytes[offset]), 2, 16, QLatin1Char('0'))
                                .arg(what));
}

// One rule, decided from the whole file: UTF-8 when it has a byte-order mark,
// when all of it is UTF-8, or when it is mostly UTF-8 characters (a UTF-8
// file with a stray byte, refused at that byte); otherwise GB18030, which
// Chinese Windows writes, when all of it is that. Nothing is replaced.
QString decode(const QString& path, const QByteArray& bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const qsizetype from = bom ? 3 : 0;
    const Utf8Check utf8 = checkUtf8(bytes, from);
    if (utf8.firstInvalid < 0) return QString::fromUtf8(bytes.constData() + from, bytes.size() - from);
    // GB18030 text forms a valid UTF-8 pair now and then, far less often
    // than it breaks one.
    if (bom || utf8.multiByte > 2 * utf8.invalid)
        refuseByte(path, bytes, utf8.firstInvalid, QStringLiteral("不是有效的 UTF-8 编码"));
    const qsizetype badGb = firstInvalidGb18030(bytes);
    if (badGb >= 0) refuseByte(path, bytes, badGb, QStringLiteral("既不是有效的 UTF-8 编码也不是 GB18030 编码"));
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    QString text = gb.isValid() ? gb(bytes) : QString();
    if (!gb.isValid() || gb.hasError())
        SheetReader::fail(path, QStringLiteral("文件既不是 UTF-8 也不是 GB18030 编码，文件没有导入"));
    return text;
}

QChar separatorOf(const QString& text)
{
    const qsizetype end = text.indexOf(u'\n');
    const QStringView first = QStringView(text).left(end < 0 ? text.size() : end);
    return first.count(u'\t') > first.count(u',') ? u'\t' : u',';
}

// Splits RFC 4180 style: quoted fields may hold separators, quotes ("") and
// line breaks.
void splitRecords(const QString& text, QChar sep, const std::function<void(int, std::vector<SheetCell>&&)>& sink)
{
    std::vector<SheetCell> cells;
    QString field;
    // Characters taken as they stand are copied as one run: a field grown a
    // character at a time would take twice its size while it grows.
    qsizetype runStart = -1;
    bool quoted = false, wasQuoted = false;
    int line = 1, recordLine = 1;
    const auto take = [&](qsizetype i) {
        if (runStart < 0) runStart = i;
    };
    const auto flush = [&](qsizetype end) {
        if (runStart < 0) return;
        if (field.isEmpty()) field = text.mid(runStart, end - runStart);
        else field += QStringView(text).mid(runStart, end - runStart);
        runStart = -1;
    };
    const auto endField = [&](qsizetype end) {
        flush(end);
        cells.push_back(field.isEmpty() && !wasQuoted ? SheetCell() : SheetCell::ofText(field));
        field = QString();
        wasQuoted = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                flush(i);
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else quoted = false;
            } else {
                if (c == u'\n') ++line;
                take(i);
            }
        } else if (c == u'"' && field.isEmpty() && runStart < 0) {
            quoted = wasQuoted = true;
        } else if (c == sep) {
            endField(i);
        } else if (c == u'\n' || c == u'\r') {
            endField(i);
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            sink(recordLine, std::move(cells));
            cells.clear();
            recordLine = ++line;
        } else {
            take(i);
        }
    }
    if (!field.isEmpty() || runStart >= 0 || wasQuoted || !cells.empty()) {
        endField(n);
        sink(recordLine, std::move(cells));
    }
}

} // namespace

namespace SheetReader {

void readCsv(const QString& path, const SheetChoice& choice, RowSink& sink)
{
    // One sheet, named like the file.
    const QString sheetName = expectedSheetName(path);
    pickSheet(path, {sheetName}, choice);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("无法打开文件（%1）").arg(f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) fail(path, QStringLiteral("无法读取文件（%1）").arg(f.errorString()));
    if (bytes.contains('\0')) fail(path, QStringLiteral("不是文本格式的 .csv 文件"));
    const QString text = decode(path, bytes);
    bytes = QByteArray();
    sink.begin(sheetName, false);
    splitRecords(text, separatorOf(text), [&](int line, std::vector<SheetCell>&& cells) {
        if (!isEmptyRow(cells)) sink.row(line, std::move(cells));
    });
}

} // namespace SheetReader
