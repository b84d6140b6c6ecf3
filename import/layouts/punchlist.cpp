// A list of punches, one a row, under a title row: what most clocks and
// their programs export. The title row is the first of the first rows that
// holds a number column and a punch time (one column, or a date and a time);
// report names and periods above it, and totals and notes below the data,
// are passed over.
#include "import/layouts/layoutcells.h"
#include "import/punchlayout.h"
#include "import/punchtimes.h"
#include "store/errors.h"
#include <QDir>

namespace {

using namespace LayoutCells;

class PunchList : public SheetLayout {
public:
    explicit PunchList(const LayoutSheet& sheet) : m_sheet(sheet) {}

    QString name() const override { return QStringLiteral("打卡记录表"); }
    QString punchTimeTitle() const override { return m_layout.punchTimeTitle(); }
    std::vector<ColumnRole> roles() const override { return ColumnRoles::ofLayout(m_layout); }

    int recognise(const std::vector<SheetRow>& first) override
    {
        for (size_t i = 0; i < first.size(); ++i) {
            const PunchLayout found = PunchLayout::find(first[i].cells);
            if (found.usable()) {
                m_layout = found;
                return int(i) + 1;
            }
        }
        return -1;
    }

    void read(const SheetRow& row, LayoutOutput& out) override
    {
        const PunchLayout& l = m_layout;
        for (int k = 0; k < PunchLayout::ColumnCount; ++k) unresolved(row, l.column[k], l.title[k]);
        if (l.joinsDateAndTime()) unresolved(row, l.timeColumn, l.timeTitle);
        const SheetCell& time = at(row, l.joinsDateAndTime() ? l.timeColumn : l.column[PunchLayout::PunchTime]);
        ImportedPunch p;
        p.ygbh = number(at(row, l.column[PunchLayout::Number]));
        if (isBlank(time) || saysNoPunch(time)) {
            if (!p.ygbh.isEmpty()) out.withoutTime(row.number);
            return; // a total, a note, an empty line
        }
        if (p.ygbh.isEmpty()) {
            // A visitor's or a former employee's punch; any other text is a note.
            DateTime t;
            if (l.joinsDateAndTime() || wholeTime(time, m_sheet.date1904, t)) out.withoutNumber(row.number);
            return;
        }
        takePerson(m_sheet, row, l, p);
        p.dksj = l.joinsDateAndTime() ? joined(row, time) : whole(row, time);
        out.punch(std::move(p));
    }

protected:
    void unresolved(const SheetRow& row, int column, const QString& title) const
    {
        const SheetCell& c = at(row, column);
        if (c.kind == SheetCell::Kind::Unresolved) refuseUnresolved(m_sheet, row.number, title, c);
    }

    DateTime whole(const SheetRow& row, const SheetCell& time) const
    {
        DateTime out;
        if (!wholeTime(time, m_sheet.date1904, out))
            refuseValue(m_sheet, row.number, m_layout.title[PunchLayout::PunchTime], describe(time), QStringLiteral("日期时间"));
        return out;
    }

    DateTime joined(const SheetRow& row, const SheetCell& time) const
    {
        const QString& dateTitle = m_layout.title[PunchLayout::PunchTime];
        const SheetCell& date = at(row, m_layout.column[PunchLayout::PunchTime]);
        if (isBlank(date))
            throw ConversionError(QStringLiteral("无法导入“%1”：工作表“%2”第 %3 行有“%4”而“%5”为空")
                                      .arg(QDir::toNativeSeparators(m_sheet.path), m_sheet.sheetName)
                                      .arg(row.number)
                                      .arg(m_layout.timeTitle, dateTitle));
        DateTime day;
        if (!PunchTimes::dateOf(date, m_sheet.date1904, day))
            refuseValue(m_sheet, row.number, dateTitle, describe(date), QStringLiteral("日期"));
        qint64 second = 0;
        if (!PunchTimes::timeOfDayOf(time, second))
            refuseValue(m_sheet, row.number, m_layout.timeTitle, describe(time), QStringLiteral("时间"));
        return day.addSeconds(second);
    }

    LayoutSheet m_sheet;
    PunchLayout m_layout;
};

// The same list in columns set by hand: the title row is the one given, or
// the first of the first rows that holds every title named (the sheet's first
// row when columns are named by number alone).
class MappedList : public PunchList {
public:
    MappedList(const LayoutSheet& sheet, ColumnMapping mapping, QString name)
        : PunchList(sheet), m_mapping(std::move(mapping)), m_name(std::move(name))
    {
    }

    QString name() const override { return m_name; }
    bool hasTitles() const override { return m_mapping.titleRow.value_or(1) != 0; }

    int recognise(const std::vector<SheetRow>& first) override
    {
        if (first.empty()) return -1;
        if (m_mapping.titleRow == 0) return use({}) ? 0 : -1;
        for (size_t i = 0; i < first.size(); ++i) {
            const bool isTitleRow = m_mapping.titleRow ? first[i].number == *m_mapping.titleRow
                                                       : (!m_mapping.namesTitles() ? i == 0 : true);
            if (isTitleRow && use(titlesOfRow(first[i].cells))) return int(i) + 1;
            if (m_mapping.titleRow && first[i].number >= *m_mapping.titleRow) return -1;
        }
        return -1;
    }

    QString notRecognised() const override
    {
        QStringList titles;
        for (const ColumnMapping::Column& c : m_mapping.columns)
            if (c.number == 0) titles << QStringLiteral("“%1”").arg(c.title);
        const QString which = titles.isEmpty() ? QString() : QStringLiteral("含有%1").arg(titles.join(QStringLiteral("、")));
        if (m_mapping.titleRow)
            return QStringLiteral("第 %1 行不是%2的标题行").arg(*m_mapping.titleRow).arg(which.isEmpty() ? QString() : which);
        return QStringLiteral("前 %1 行中没有%2的标题行").arg(SheetLayout::FirstRows).arg(which);
    }

private:
    bool use(const QStringList& titles)
    {
        std::vector<ColumnRole> roles;
        if (!m_mapping.resolve(titles, roles)) return false;
        m_layout = ColumnRoles::toLayout(roles, titles);
        return m_layout.usable();
    }

    ColumnMapping m_mapping;
    QString m_name;
};

} // namespace

std::unique_ptr<SheetLayout> punchListLayout(const LayoutSheet& sheet) { return std::make_unique<PunchList>(sheet); }

std::unique_ptr<SheetLayout> SheetLayouts::mapped(const LayoutSheet& sheet, const ColumnMapping& mapping, const QString& name)
{
    return std::make_unique<MappedList>(sheet, mapping, name);
}
