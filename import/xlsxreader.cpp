// Office Open XML workbooks: the zip through minizip, the parts through
// QXmlStreamReader. Reads shared and inline strings, numbers, and numbers
// whose cell style has a date format as date-times.
//
// A workbook is outside data: every part is inflated as a stream, under a
// cap, and parsed as it arrives; the sheet's rows go to the sink one by one.
// What stays in memory is one row and the string table, whatever the file
// claims. Anything a spreadsheet program cannot have written (a column past
// XFD, a DTD, malformed XML, a cell over 32,767 characters) is damage.
#include "import/sheetchoiceneeded.h"
#include "import/numberformat.h"
#include "import/sheetreader.h"
#include "store/errors.h"
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <unzip.h>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr qint64 MiB = 1024 * 1024;
// Inflated sizes no real export comes near: a part beyond them is a bomb.
constexpr qint64 SheetPartLimit = 1024 * MiB;
constexpr qint64 StringsPartLimit = 192 * MiB;
constexpr qint64 SmallPartLimit = 16 * MiB; // workbook, relationships, styles
// A row of 16,384 cells of 32,767 characters would be 1 GiB; no export row
// holds a megabyte of text.
constexpr qint64 RowCharLimit = 1024 * 1024;
// The parser holds a text or a tag whole until the next '<': a run longer
// than any cell (32,767 characters, escaped) is refused before it is held.
constexpr qint64 RunLimit = 1024 * 1024;

// One part of the zip, inflated as it is read and never beyond its limit.
class ZipPart : public QIODevice {
public:
    ZipPart(void* zip, qint64 limit) : m_zip(zip), m_limit(limit) {}
    ~ZipPart() override
    {
        if (m_entryOpen) unzCloseCurrentFile(m_zip);
    }
    // False when the part's data cannot be reached.
    bool start(qint64 declaredSize)
    {
        if (declaredSize > m_limit) {
            m_overLimit = true;
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) return false;
        m_entryOpen = true;
        return open(QIODevice::ReadOnly);
    }
    bool overLimit() const { return m_overLimit; }
    bool runTooLong() const { return m_runTooLong; }
    // Inflating failed or, once read to the end, the checksum disagrees.
    bool broken()
    {
        if (!m_broken && m_eof && m_entryOpen) {
            m_entryOpen = false;
            m_broken = unzCloseCurrentFile(m_zip) != UNZ_OK;
        }
        return m_broken;
    }
    bool isSequential() const override { return true; }
    // Also when it failed: the parser must not wait for more.
    bool atEnd() const override
    {
        return (m_eof || m_broken || m_overLimit || m_runTooLong) && QIODevice::bytesAvailable() == 0;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_eof || m_broken || m_overLimit || m_runTooLong) return m_eof ? 0 : -1;
        if (maxSize <= 0) return 0;
        const int got = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 16)));
        if (got < 0) {
            m_broken = true;
            return -1;
        }
        if (got == 0) m_eof = true;
        m_inflated += got;
        if (m_inflated > m_limit) {
            m_overLimit = true;
            return -1;
        }
        const auto* last = static_cast<const char*>(memrchr(data, '<', size_t(got)));
        if (!last) m_run += got;
        else m_run = data + got - last - 1;
        if (m_run > RunLimit) {
            m_runTooLong = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void* m_zip;
    qint64 m_limit;
    qint64 m_inflated = 0;
    qint64 m_run = 0; // bytes since the last '<'
    bool m_entryOpen = false, m_eof = false, m_broken = false, m_overLimit = false, m_runTooLong = false;
};

class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~ZipArchive() { if (m_zip) unzClose(m_zip); }
    bool isOpen() const { return m_zip != nullptr; }

    // Nothing when the zip has no such part.
    std::unique_ptr<ZipPart> part(const QString& name, qint64 limit, bool& unreadable)
    {
        unreadable = false;
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK) return nullptr;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            unreadable = true;
            return nullptr;
        }
        auto p = std::make_unique<ZipPart>(m_zip, limit);
        if (!p->start(qint64(std::min<quint64>(info.uncompressed_size, quint64(limit) + 1))) && !p->overLimit())
            unreadable = true;
        return p;
    }

private:
    unzFile m_zip;
};

// The parser as this reader uses it, counting how deep elements nest: the
// parser keeps every open element, so a part that opens elements without
// end would take memory without end. Workbook parts nest a few levels deep.
class Xml {
public:
    static constexpr int MaxDepth = 64;
    void setDevice(QIODevice* device) { m_xml.setDevice(device); }
    QXmlStreamReader::TokenType readNext()
    {
        const auto t = m_xml.readNext();
        if (t == QXmlStreamReader::StartElement && ++m_depth > MaxDepth)
            m_xml.raiseError(QStringLiteral("元素嵌套超过 %1 层").arg(MaxDepth));
        else if (t == QXmlStreamReader::EndElement) --m_depth;
        return m_xml.tokenType();
    }
    bool readNextStartElement()
    {
        while (readNext() != QXmlStreamReader::Invalid) {
            if (isEndElement() || m_xml.isEndDocument()) return false;
            if (isStartElement()) return true;
        }
        return false;
    }
    void skipCurrentElement()
    {
        for (int depth = 1; depth > 0 && readNext() != QXmlStreamReader::Invalid;) {
            if (isStartElement()) ++depth;
            else if (isEndElement()) --depth;
        }
    }
    bool atEnd() const { return m_xml.atEnd(); }
    bool hasError() const { return m_xml.hasError(); }
    bool isStartElement() const { return m_xml.isStartElement(); }
    bool isEndElement() const { return m_xml.isEndElement(); }
    bool isCharacters() const { return m_xml.isCharacters(); }
    QXmlStreamReader::TokenType tokenType() const { return m_xml.tokenType(); }
    QStringView name() const { return m_xml.name(); }
    QStringView text() const { return m_xml.text(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }
    qint64 lineNumber() const { return m_xml.lineNumber(); }
    QString errorString() const { return m_xml.errorString(); }

private:
    QXmlStreamReader m_xml;
    int m_depth = 0;
};

// Parses one part and says, naming it, why a part cannot be used.
class PartReader {
public:
    PartReader(const QString& path, const QString& name, const QString& sheetName = QString())
        : m_path(path), m_name(name),
          m_label(sheetName.isNull() ? QStringLiteral("部件“%1”").arg(name)
                                     : QStringLiteral("工作表“%1”（部件“%2”）").arg(sheetName, name)) {}

    [[noreturn]] void damaged(const QString& why) const
    {
        SheetReader::fail(m_path, QStringLiteral("文件已损坏：%1%2").arg(m_label, why));
    }

    // The part as a parser positioned on its root element; nothing when the
    // zip lacks the part and it may be missing.
    Xml* open(ZipArchive& zip, qint64 limit, bool required)
    {
        m_limit = limit;
        bool unreadable = false;
        m_part = zip.part(m_name, limit, unreadable);
        if (!m_part) {
            if (unreadable) damaged(QStringLiteral("无法解压"));
            if (required) damaged(QStringLiteral("缺失"));
            return nullptr;
        }
        if (m_part->overLimit()) tooLarge(limit);
        if (!m_part->isOpen()) damaged(QStringLiteral("无法解压"));
        m_xml.setDevice(m_part.get());
        // Workbook parts have no DTD: one here can only declare entities
        // that expand to no end.
        while (!m_xml.atEnd() && !m_xml.hasError()) {
            m_xml.readNext();
            if (m_xml.tokenType() == QXmlStreamReader::DTD) damaged(QStringLiteral("含有文档类型定义（DTD）"));
            if (m_xml.isStartElement()) break;
        }
        check();
        return &m_xml;
    }

    // After the part is read (or while reading): refuses what went wrong.
    void check()
    {
        if (m_part->overLimit()) tooLarge(m_limit);
        if (m_part->runTooLong()) damaged(QStringLiteral("含有超过 %1 MB 的连续文字或标记").arg(RunLimit / MiB));
        if (m_part->broken()) damaged(QStringLiteral("无法解压（数据损坏或校验和不符）"));
        if (m_xml.hasError())
            damaged(QStringLiteral("不是格式正确的 XML（第 %1 行：%2）").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
    }

    // Reads to the end of the part so that its checksum and tail are checked.
    void finish()
    {
        while (!m_xml.atEnd() && !m_xml.hasError()) m_xml.readNext();
        check();
    }

private:
    [[noreturn]] void tooLarge(qint64 limit) const
    {
        damaged(QStringLiteral("解压后超过 %1 MB，不像考勤导出的文件").arg(limit / MiB));
    }

    const QString& m_path;
    QString m_name, m_label;
    std::unique_ptr<ZipPart> m_part;
    Xml m_xml;
    qint64 m_limit = 0;
};

QString attr(const Xml& x, QLatin1String name) { return x.attributes().value(name).toString(); }

// The relationship id of a <sheet>: r:id, whatever prefix the file uses.
QString relationId(const Xml& x)
{
    for (const QXmlStreamAttribute& a : x.attributes())
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty()) return a.value().toString();
    return QString();
}

// The text of the element the reader stands on, at most MaxCellChars long;
// tooLong is set (and reading stops) when it is longer.
QString boundedText(Xml& x, bool& tooLong)
{
    QString out;
    int depth = 1;
    while (depth > 0 && !x.atEnd() && !x.hasError()) {
        x.readNext();
        if (x.isCharacters()) {
            if (out.size() + x.text().size() > SheetReader::MaxCellChars) {
                tooLong = true;
                return QString();
            }
            out += x.text();
        } else if (x.isStartElement()) ++depth;
        else if (x.isEndElement()) --depth;
    }
    return out;
}

// Text of the element the reader stands on, rich-text runs joined, phonetic
// guides (rPh) left out.
QString stringItem(Xml& x, bool& tooLong)
{
    QString out;
    int depth = 1, phonetic = 0;
    while (depth > 0 && !x.atEnd() && !x.hasError()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            if (x.name() == QLatin1String("rPh")) ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic) {
                out += boundedText(x, tooLong);
                if (tooLong || out.size() > SheetReader::MaxCellChars) {
                    tooLong = true;
                    return QString();
                }
                --depth;
            }
        } else if (x.isEndElement()) {
            --depth;
            if (x.name() == QLatin1String("rPh")) --phonetic;
        }
    }
    return out;
}

// The shared strings, packed as UTF-8 with one end offset each: a table of
// millions of short strings would take ten times its size as a QStringList.
class StringTable {
public:
    void add(const QString& s)
    {
        m_bytes += s.toUtf8();
        m_ends.push_back(quint32(m_bytes.size()));
    }
    qsizetype size() const { return qsizetype(m_ends.size()); }
    qint64 bytes() const { return m_bytes.size(); }
    QString at(qsizetype i) const
    {
        const quint32 begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
        return QString::fromUtf8(m_bytes.constData() + begin, qsizetype(m_ends[size_t(i)] - begin));
    }

private:
    QByteArray m_bytes;
    std::vector<quint32> m_ends;
};

StringTable sharedStrings(const QString& path, ZipArchive& zip)
{
    StringTable out;
    PartReader part(path, QStringLiteral("xl/sharedStrings.xml"));
    Xml* x = part.open(zip, StringsPartLimit, false);
    if (!x) return out;
    while (!x->atEnd() && !x->hasError()) {
        x->readNext();
        if (x->isStartElement() && x->name() == QLatin1String("si")) {
            bool tooLong = false;
            const QString item = stringItem(*x, tooLong);
            if (tooLong)
                part.damaged(QStringLiteral("第 %1 个字符串超过 %2 个字符").arg(out.size() + 1).arg(SheetReader::MaxCellChars));
            out.add(item);
            if (out.bytes() > StringsPartLimit) part.damaged(QStringLiteral("的字符串过多"));
        }
    }
    part.check();
    return out;
}

// One flag per cell style (the s attribute): does it format as a date?
std::vector<bool> dateStyles(const QString& path, ZipArchive& zip)
{
    QHash<int, QString> customFormats;
    std::vector<bool> out;
    PartReader part(path, QStringLiteral("xl/styles.xml"));
    Xml* x = part.open(zip, SmallPartLimit, false);
    if (!x) return out;
    bool inCellXfs = false;
    while (!x->atEnd() && !x->hasError()) {
        x->readNext();
        if (x->isStartElement()) {
            if (x->name() == QLatin1String("numFmt"))
                customFormats.insert(attr(*x, QLatin1String("numFmtId")).toInt(), attr(*x, QLatin1String("formatCode")));
            else if (x->name() == QLatin1String("cellXfs")) inCellXfs = true;
            else if (inCellXfs && x->name() == QLatin1String("xf")) {
                const int id = attr(*x, QLatin1String("numFmtId")).toInt();
                out.push_back(customFormats.contains(id) ? NumberFormat::isDateCode(customFormats.value(id)) : NumberFormat::isBuiltinDate(id));
            }
        } else if (x->isEndElement() && x->name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    part.check();
    return out;
}

// A cell reference "BC12": its 0-based column, or -1 without one; its row,
// or 0 without one. False for a reference no sheet can hold.
bool parseReference(QStringView ref, int& column, int& row)
{
    qint64 col = 0, r = 0;
    int letters = 0, digits = 0;
    qsizetype i = 0;
    for (; i < ref.size(); ++i) {
        const QChar c = ref[i];
        int v;
        if (c >= u'A' && c <= u'Z') v = c.unicode() - 'A' + 1;
        else if (c >= u'a' && c <= u'z') v = c.unicode() - 'a' + 1;
        else break;
        // Three letters reach XFD; a fourth is already past it.
        if (++letters > 3) return false;
        col = col * 26 + v;
    }
    for (; i < ref.size(); ++i) {
        const QChar c = ref[i];
        if (c < u'0' || c > u'9' || ++digits > 7) return false;
        r = r * 10 + (c.unicode() - '0');
    }
    if (col > SheetReader::MaxColumns || r > SheetReader::MaxRows) return false;
    column = letters ? int(col) - 1 : -1;
    row = int(r);
    return true;
}

struct WorkbookInfo {
    struct Sheet {
        QString name, relId;
    };
    std::vector<Sheet> sheets;
    bool date1904 = false;
};

WorkbookInfo workbookInfo(const QString& path, ZipArchive& zip)
{
    WorkbookInfo info;
    PartReader part(path, QStringLiteral("xl/workbook.xml"));
    Xml* x = part.open(zip, SmallPartLimit, true);
    while (!x->atEnd() && !x->hasError()) {
        x->readNext();
        if (!x->isStartElement()) continue;
        if (x->name() == QLatin1String("workbookPr")) {
            const QString v = attr(*x, QLatin1String("date1904"));
            info.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x->name() == QLatin1String("sheet")) {
            info.sheets.push_back({attr(*x, QLatin1String("name")), relationId(*x)});
        }
    }
    part.check();
    return info;
}

// Relationship id -> the part it points to.
QHash<QString, QString> sheetParts(const QString& path, ZipArchive& zip)
{
    QHash<QString, QString> out;
    PartReader part(path, QStringLiteral("xl/_rels/workbook.xml.rels"));
    Xml* x = part.open(zip, SmallPartLimit, true);
    while (!x->atEnd() && !x->hasError()) {
        x->readNext();
        if (x->isStartElement() && x->name() == QLatin1String("Relationship")) {
            const QString target = attr(*x, QLatin1String("Target"));
            out.insert(attr(*x, QLatin1String("Id")), target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target);
        }
    }
    part.check();
    return out;
}

class SheetParser {
public:
    SheetParser(PartReader& part, const StringTable& strings, const std::vector<bool>& dateStyles, bool date1904)
        : m_part(part), m_strings(strings), m_dateStyles(dateStyles), m_date1904(date1904) {}

    void parse(Xml& x, RowSink& sink)
    {
        int nextRow = 1;
        // A row number appears once in a sheet: more rows than numbers is a
        // file that repeats itself, however it numbers them.
        qint64 rowElements = 0;
        while (!x.atEnd() && !x.hasError()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("row")) {
                if (++rowElements > SheetReader::MaxRows) outOfSheet(QStringLiteral("第 %1 个行元素").arg(rowElements));
                const QString r = attr(x, QLatin1String("r"));
                int number = nextRow;
                if (!r.isEmpty()) {
                    bool ok = false;
                    number = r.toInt(&ok);
                    if (!ok || number < 1 || number > SheetReader::MaxRows) outOfSheet(QStringLiteral("行号“%1”").arg(r.left(20)));
                }
                if (number > SheetReader::MaxRows) outOfSheet(QStringLiteral("第 %1 行").arg(number));
                std::vector<SheetCell> cells = readRow(x, number);
                m_part.check();
                if (!SheetReader::isEmptyRow(cells)) sink.row(number, std::move(cells));
                nextRow = number + 1;
            }
        }
        m_part.finish();
    }

private:
    [[noreturn]] void outOfSheet(const QString& what) const
    {
        m_part.damaged(QStringLiteral("的%1超出了工作表的范围（最多 %2 行、%3 列）")
                           .arg(what)
                           .arg(SheetReader::MaxRows)
                           .arg(SheetReader::MaxColumns));
    }

    std::vector<SheetCell> readRow(Xml& x, int rowNumber)
    {
        std::vector<SheetCell> cells;
        qint64 chars = 0;
        while (x.readNextStartElement()) {
            if (x.name() != QLatin1String("c")) {
                x.skipCurrentElement();
                continue;
            }
            const QStringView ref = x.attributes().value(QLatin1String("r"));
            int col = -1, refRow = 0;
            if (!parseReference(ref, col, refRow)) outOfSheet(QStringLiteral("单元格“%1”").arg(ref.left(20).toString()));
            if (col < 0) col = int(cells.size());
            if (col >= SheetReader::MaxColumns) outOfSheet(QStringLiteral("第 %1 行第 %2 个单元格").arg(rowNumber).arg(col + 1));
            const QString type = attr(x, QLatin1String("t"));
            const int style = attr(x, QLatin1String("s")).toInt();
            bool tooLong = false;
            SheetCell cell = readCell(x, type, style, tooLong);
            if (tooLong)
                m_part.damaged(QStringLiteral("第 %1 行第 %2 列的文字超过 %3 个字符")
                                   .arg(rowNumber).arg(col + 1).arg(SheetReader::MaxCellChars));
            chars += cell.text.size();
            if (chars > RowCharLimit)
                m_part.damaged(QStringLiteral("第 %1 行的文字超过 %2 个字符")
                                   .arg(rowNumber).arg(RowCharLimit));
            if (col >= int(cells.size())) cells.resize(size_t(col) + 1);
            cells[size_t(col)] = std::move(cell);
        }
        return cells;
    }

    SheetCell readCell(Xml& x, const QString& type, int style, bool& tooLong)
    {
        QString value, inlineText;
        bool hasInline = false, hasValue = false, hasFormula = false;
        while (x.readNextStartElement()) {
            if (x.name() == QLatin1String("v")) {
                value = boundedText(x, tooLong);
                hasValue = true;
            } else if (x.name() == QLatin1String("is")) {
                inlineText = stringItem(x, tooLong);
                hasInline = true;
            } else {
                hasFormula |= x.name() == QLatin1String("f");
                x.skipCurrentElement();
            }
            if (tooLong) return {};
        }
        if (type == QLatin1String("inlineStr")) return hasInline ? SheetCell::ofText(inlineText) : SheetCell();
        // Programs that write formulas without computing them leave out <v>.
        if (hasFormula && !hasValue)
            return SheetCell::ofUnresolved(QStringLiteral("没有计算结果的公式（请在 Excel 中打开工作簿，重新计算并保存后再导入）"));
        if (type == QLatin1String("e")) return SheetCell::ofUnresolved(QStringLiteral("错误值“%1”").arg(value.left(40)));
        if (value.isEmpty()) return {};
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qsizetype i = value.toLongLong(&ok);
            if (!ok || i < 0 || i >= m_strings.size())
                m_part.damaged(QStringLiteral("引用了不存在的共享字符串“%1”").arg(value.left(20)));
            return SheetCell::ofText(m_strings.at(i));
        }
        if (type == QLatin1String("str")) return SheetCell::ofText(value);
        if (type == QLatin1String("d")) {
            QString iso = value.left(19).replace(u'T', u' ');
            if (iso.size() == 10) iso += QStringLiteral(" 00:00:00");
            if (auto d = DateTime::fromIso(iso)) return SheetCell::ofDateTime(*d);
            return SheetCell::ofText(value);
        }
        bool ok = false;
        const double n = value.toDouble(&ok);
        if (!ok) return SheetCell::ofText(value);
        if (type != QLatin1String("b") && style >= 0 && style < int(m_dateStyles.size()) && m_dateStyles[size_t(style)]) {
            // A time of day alone: only a time column reads it as one.
            if (n >= 0 && n < 1) return SheetCell::ofTime(std::llround(n * double(DateTime::SecondsPerDay)), value);
            // Beyond 9999-12-31 no date exists: leave it a number, which the
            // punch time column refuses by row and column.
            if (isSerialDate(n)) return SheetCell::ofDateTime(serialToDateTime(n, m_date1904));
        }
        return SheetCell::ofNumber(n);
    }

    PartReader& m_part;
    const StringTable& m_strings;
    const std::vector<bool>& m_dateStyles;
    bool m_date1904;
};

struct Workbook {
    const QString& path;
    ZipArchive& zip;
    const QHash<QString, QString>& parts;
    const StringTable& strings;
    const std::vector<bool>& dateStyles;
    bool date1904;
};

// The merged cells a sheet lists after its rows: found in a quick pass over
// the part's bytes before the rows are read, so that rows can still stream.
// A part that cannot be read is left to the parse that follows to refuse.
std::vector<CellRange> mergedCells(ZipArchive& zip, const QString& partName)
{
    constexpr qsizetype MaxTagBytes = 4096;
    std::vector<CellRange> out;
    bool unreadable = false;
    std::unique_ptr<ZipPart> part = zip.part(partName, SheetPartLimit, unreadable);
    if (!part || !part->isOpen()) return out;
    static const QRegularExpression ref(QStringLiteral("ref=\"([A-Za-z]{1,3}\\d{1,7}):([A-Za-z]{1,3}\\d{1,7})\""));
    QByteArray pending;
    while (!part->atEnd()) {
        const QByteArray chunk = part->read(1 << 16);
        if (chunk.isEmpty()) break;
        pending += chunk;
        qsizetype at = 0;
        for (;;) {
            const qsizetype tag = pending.indexOf("<mergeCell ", at);
            if (tag < 0) {
                at = qMax<qsizetype>(at, pending.size() - 16); // a tag may begin at the end
                break;
            }
            const qsizetype end = pending.indexOf('>', tag);
            if (end < 0) {
                // No tag runs this long: the parse that follows refuses the part.
                if (pending.size() - tag > MaxTagBytes) return out;
                at = tag;
                break;
            }
            const QRegularExpressionMatch m = ref.match(QString::fromLatin1(pending.mid(tag, end - tag)));
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (m.hasMatch() && parseReference(m.captured(1), c1, r1) && parseReference(m.captured(2), c2, r2) && c1 <= c2 && r1 <= r2
                && out.size() < size_t(SheetReader::MaxRows))
                out.push_back({r1, r2, c1, c2});
            at = end + 1;
        }
        pending.remove(0, at);
    }
    return out;
}

void readSheet(Workbook& book, const WorkbookInfo::Sheet& chosen, RowSink& sink)
{
    const QString partName = book.parts.value(chosen.relId);
    if (partName.isEmpty())
        SheetReader::fail(book.path, QStringLiteral("文件已损坏：找不到工作表“%1”的数据").arg(chosen.name));
    std::vector<CellRange> merged = mergedCells(book.zip, partName);
    PartReader part(book.path, partName, chosen.name);
    Xml* x = part.open(book.zip, SheetPartLimit, true);
    sink.begin(chosen.name, book.date1904);
    if (!merged.empty()) sink.merged(std::move(merged));
    SheetParser(part, book.strings, book.dateStyles, book.date1904).parse(*x, sink);
}

class RowCounter : public RowSink {
public:
    void begin(const QString&, bool) override {}
    void row(int, std::vector<SheetCell>&&) override { ++rows; }
    int rows = 0;
};

// Rows holding anything: what the user recognises a sheet by.
// A sheet that cannot be read shows as empty; it is refused if chosen.
int filledRows(Workbook& book, const WorkbookInfo::Sheet& sheet)
{
    RowCounter counter;
    try {
        readSheet(book, sheet, counter);
    } catch (const CommandRefused&) {
        return 0;
    }
    return counter.rows;
}

} // namespace

namespace SheetReader {

void readXlsx(const QString& path, const SheetChoice& choice, RowSink& sink)
{
    ZipArchive zip(path);
    if (!zip.isOpen()) fail(path, QStringLiteral("不是可读的 Excel 工作簿（.xlsx）"));
    const WorkbookInfo info = workbookInfo(path, zip);
    QStringList names;
    for (const auto& s : info.sheets) names << s.name;
    const int found = pickSheet(path, names, choice);
    const QHash<QString, QString> parts = sheetParts(path, zip);
    const StringTable strings = sharedStrings(path, zip);
    const std::vector<bool> styles = dateStyles(path, zip);
    Workbook book{path, zip, parts, strings, styles, info.date1904};
    if (found < 0) {
        std::vector<SheetSummary> summaries;
        for (const auto& s : info.sheets) summaries.push_back({s.name, filledRows(book, s)});
        throw SheetChoiceNeeded(path, choice.name, std::move(summaries));
    }
    readSheet(book, info.sheets[size_t(found)], sink);
}

} // namespace SheetReader
