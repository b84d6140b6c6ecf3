#include "import/punchrows.h"
#include "import/punchtimes.h"
#include "import/punchlayout.h"
#include "import/sheetreader.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/value.h"
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <QStringList>

namespace PunchColumns {

namespace {

QString cellText(const SheetCell& c)
{
    switch (c.kind) {
    case SheetCell::Kind::Empty:
    case SheetCell::Kind::Unresolved: return QString(QLatin1String(""));
    case SheetCell::Kind::Text:
    case SheetCell::Kind::Time: return c.text;
    // 213 stored as a number is the number "213", never "213.0".
    case SheetCell::Kind::Number: return Value(c.number).toStorageText();
    case SheetCell::Kind::DateTime: return DateTexts::formatDateTime(c.dateTime);
    }
    return QString();
}

QString describe(const SheetCell& c)
{
    switch (c.kind) {
    case SheetCell::Kind::Number: return Value(c.number).toStorageText();
    // As the clerk sees it, not the fraction of a day an .xlsx stores.
    case SheetCell::Kind::Time: return c.dateTime.toIso().right(8);
    default: return c.text;
    }
}

bool isBlank(const SheetCell& c) { return c.isEmpty() || (c.kind == SheetCell::Kind::Text && c.text.trimmed().isEmpty()); }

class RowReader {
public:
    RowReader(const QString& sheetName, bool date1904, const QString& path, const PunchLayout& layout)
        : m_sheetName(sheetName), m_date1904(date1904), m_path(path), m_layout(layout) {}

    // False for a row without a punch time.
    bool read(const SheetRow& row, ImportedPunch& p) const
    {
        for (int k = 0; k < PunchLayout::ColumnCount; ++k) refuseUnresolved(row, m_layout.column[k], m_layout.title[k]);
        if (m_layout.joinsDateAndTime()) refuseUnresolved(row, m_layout.timeColumn, m_layout.timeTitle);
        const SheetCell& time = cell(row, m_layout.joinsDateAndTime() ? m_layout.timeColumn : m_layout.column[PunchLayout::PunchTime]);
        if (isBlank(time)) return false;
        p = {cellText(cell(row, m_layout.column[PunchLayout::Dept])), cellText(cell(row, m_layout.column[PunchLayout::Name])),
             cellText(cell(row, m_layout.column[PunchLayout::Number])), {}};
        refuseLong(row, PunchLayout::Dept, p.bm);
        refuseLong(row, PunchLayout::Name, p.xm);
        refuseLong(row, PunchLayout::Number, p.ygbh);
        p.dksj = m_layout.joinsDateAndTime() ? joined(row, time) : whole(row, time);
        return true;
    }

private:
    const SheetCell& cell(const SheetRow& row, int column) const
    {
        static const SheetCell none;
        return column < int(row.cells.size()) ? row.cells[column] : none;
    }

    void refuseUnresolved(const SheetRow& row, int column, const QString& title) const
    {
        const SheetCell& c = cell(row, column);
        if (c.kind == SheetCell::Kind::Unresolved)
            throw ConversionError(QStringLiteral("无法导入“%1”：工作表“%2”第 %3 行的“%4”是%5")
                                      .arg(QDir::toNativeSeparators(m_path), m_sheetName)
                                      .arg(row.number)
                                      .arg(title, c.text));
    }

    void refuseLong(const SheetRow& row, int column, const QString& text) const
    {
        if (text.size() <= MaxTextLength) return;
        throw ConversionError(QStringLiteral("无法导入“%1”：工作表“%2”第 %3 行的“%4”有 %5 个字符，该列最多 %6 个字符")
                                  .arg(QDir::toNativeSeparators(m_path), m_sheetName)
                                  .arg(row.number)
                                  .arg(m_layout.title[column])
                                  .arg(text.size())
                                  .arg(MaxTextLength));
    }

    [[noreturn]] void refuseValue(const SheetRow& row, const QString& title, const QString& value, const QString& wanted) const
    {
        throw ConversionError(QStringLiteral("无法导入“%1”：工作表“%2”第 %3 行的“%4”“%5”不是有效的%6")
                                  .arg(QDir::toNativeSeparators(m_path), m_sheetName)
                                  .arg(row.number)
                                  .arg(title, value, wanted));
    }

    DateTime whole(const SheetRow& row, const SheetCell& time) const
    {
        DateTime out;
        bool ok = true;
        if (time.kind == SheetCell::Kind::DateTime) out = time.dateTime;
        else if (time.kind == SheetCell::Kind::Number) {
            ok = isSerialDate(time.number);
            if (ok) out = serialToDateTime(time.number, m_date1904);
        } else ok = parsePunchTime(time.text, out);
        if (!ok) refuseValue(row, m_layout.title[PunchLayout::PunchTime], describe(time), QStringLiteral("日期时间"));
        return out;
    }

    DateTime joined(const SheetRow& row, const SheetCell& time) const
    {
        const QString& dateTitle = m_layout.title[PunchLayout::PunchTime];
        const SheetCell& date = cell(row, m_layout.column[PunchLayout::PunchTime]);
        if (isBlank(date))
            throw ConversionError(QStringLiteral("无法导入“%1”：工作表“%2”第 %3 行有“%4”而“%5”为空")
                                      .arg(QDir::toNativeSeparators(m_path), m_sheetName)
                                      .arg(row.number)
                                      .arg(m_layout.timeTitle, dateTitle));
        DateTime day;
        if (!PunchTimes::dateOf(date, m_date1904, day)) refuseValue(row, dateTitle, describe(date), QStringLiteral("日期"));
        qint64 second = 0;
        if (!PunchTimes::timeOfDayOf(time, second)) refuseValue(row, m_layout.timeTitle, describe(time), QStringLiteral("时间"));
        return day.addSeconds(second);
    }

    const QString& m_sheetName;
    bool m_date1904;
    const QString& m_path;
    const PunchLayout& m_layout;
};

} // namespace

bool parsePunchTime(const QString& text, DateTime& out)
{
    const QString t = text.trimmed();
    if (DateTexts::tryParseDateTime(t, out)) return true;
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:(?:\\s+|T)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = iso.match(t);
    if (!m.hasMatch()) return false;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (!DateTime::validDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return false;
    out = DateTime::fromParts(y, mo, d, h, mi, s);
    return true;
}

struct Collector::State {
    QString path, sheetName;
    bool date1904 = false;
    bool haveTitles = false;
    PunchLayout first;           // as the first row titles the columns
    std::optional<PunchLayout> layout;
    std::optional<RowReader> reader;
    int rowsAfterTitles = 0;
    qint64 handedOver = 0;
    PunchRows out;
    std::function<void(ImportedPunch&&)> sink;
    // Equal texts share one string: an export repeats each name and number
    // on every punch.
    QSet<QString> texts;

    void share(QString& text)
    {
        const auto it = texts.constFind(text);
        if (it != texts.cend()) text = *it;
        else texts.insert(text);
    }

    void found(const PunchLayout& l)
    {
        layout = l;
        reader.emplace(sheetName, date1904, path, *layout);
        out.punchTimeTitle = layout->punchTimeTitle();
    }

    [[noreturn]] void noTitles() const
    {
        SheetReader::fail(path, QStringLiteral("工作表“%1”的第一行缺少列 %2")
                                    .arg(sheetName, first.missingColumns().join(QStringLiteral("、"))));
    }
};

Collector::Collector(const QString& path) : d(std::make_unique<State>()) { d->path = path; }
Collector::Collector(const QString& path, std::function<void(ImportedPunch&&)> sink) : Collector(path)
{
    d->sink = std::move(sink);
}
Collector::~Collector() = default;

void Collector::begin(const QString& sheetName, bool date1904)
{
    d->sheetName = sheetName;
    d->date1904 = date1904;
}

void Collector::row(int number, std::vector<SheetCell>&& cells)
{
    // The title row: the first row, or, when a heading (often merged across
    // the columns) stands above it, the first of the next rows holding all four.
    constexpr int HeadingRows = 10;
    if (!d->haveTitles) {
        d->haveTitles = true;
        d->first = PunchLayout::find(cells);
        if (d->first.complete()) d->found(d->first);
        return;
    }
    if (!d->layout) {
        const PunchLayout below = PunchLayout::find(cells);
        if (below.complete()) d->found(below);
        else if (++d->rowsAfterTitles >= HeadingRows) d->noTitles();
        return;
    }
    const SheetRow row{number, std::move(cells)};
    ImportedPunch p;
    if (!d->reader->read(row, p)) {
        ++d->out.skippedWithoutTime;
        return;
    }
    if (d->sink) {
        ++d->handedOver;
        d->sink(std::move(p));
        return;
    }
    d->share(p.bm);
    d->share(p.xm);
    d->share(p.ygbh);
    d->out.punches.push_back(std::move(p));
}

PunchRows Collector::finish()
{
    if (!d->layout) d->noTitles();
    d->out.handedOver = d->handedOver;
    return std::move(d->out);
}

PunchRows read(const SheetData& sheet, const QString& path)
{
    Collector collector(path);
    SheetData copy = sheet;
    SheetReader::replay(std::move(copy), collector);
    return collector.finish();
}

} // namespace PunchColumns
