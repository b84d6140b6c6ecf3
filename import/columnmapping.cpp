/*
 * Translates column roles between the preview, the command line and PunchLayout. ColumnRoles maps
 * each role to a caption and a key and back, and converts a list with one role per column to and
 * from a PunchLayout. ColumnMapping::parse reads a command-line mapping into columns named by
 * number or by title, refusing bad input with CommandRefused. Once a row's titles are known,
 * resolve turns the mapping into that list of roles per column, which toLayout can turn into a
 * layout.
 */
#include "import/columnmapping.h"
#include "store/errors.h"

namespace ColumnRoles {

QString caption(ColumnRole role)
{
    switch (role) {
    case ColumnRole::Dept: return QStringLiteral("部门");
    case ColumnRole::Name: return QStringLiteral("姓名");
    case ColumnRole::Number: return QStringLiteral("工号");
    case ColumnRole::DateTime: return QStringLiteral("日期时间");
    case ColumnRole::Date: return QStringLiteral("日期");
    case ColumnRole::Time: return QStringLiteral("时间");
    // None falls through to the caption below, which also covers any value outside the enum.
    case ColumnRole::None: break;
    }
    return QStringLiteral("不导入");
}

QString key(ColumnRole role)
{
    switch (role) {
    case ColumnRole::Dept: return QStringLiteral("bm");
    case ColumnRole::Name: return QStringLiteral("xm");
    case ColumnRole::Number: return QStringLiteral("ygbh");
    case ColumnRole::DateTime: return QStringLiteral("dksj");
    case ColumnRole::Date: return QStringLiteral("date");
    case ColumnRole::Time: return QStringLiteral("time");
    case ColumnRole::None: break;
    }
    // None has no key, so fromKey never returns it.
    return QString();
}

std::optional<ColumnRole> fromKey(const QString& k)
{
    // The key is trimmed and lowered before comparing, so " YGBH " finds Number; an empty or
    // unknown key gives nullopt.
    for (ColumnRole r : all())
        if (r != ColumnRole::None && key(r) == k.trimmed().toLower()) return r;
    return std::nullopt;
}

const std::vector<ColumnRole>& all()
{
    static const std::vector<ColumnRole> roles{ColumnRole::Dept,     ColumnRole::Name, ColumnRole::Number,
                                               ColumnRole::DateTime, ColumnRole::Date, ColumnRole::Time,
                                               ColumnRole::None};
    return roles;
}

std::vector<ColumnRole> ofLayout(const PunchLayout& l)
{
    std::vector<ColumnRole> roles;
    // A negative column is an unset part of the layout and is skipped. Gaps are filled with None:
    // Number at 2 and PunchTime at 0 give {DateTime, None, Number}.
    auto set = [&](int column, ColumnRole role) {
        if (column < 0) return;
        if (roles.size() <= size_t(column)) roles.resize(size_t(column) + 1, ColumnRole::None);
        roles[size_t(column)] = role;
    };
    set(l.column[PunchLayout::Dept], ColumnRole::Dept);
    set(l.column[PunchLayout::Name], ColumnRole::Name);
    set(l.column[PunchLayout::Number], ColumnRole::Number);
    set(l.column[PunchLayout::PunchTime], l.joinsDateAndTime() ? ColumnRole::Date : ColumnRole::DateTime);
    set(l.timeColumn, ColumnRole::Time);
    return roles;
}

PunchLayout toLayout(const std::vector<ColumnRole>& roles, const QStringList& titles)
{
    PunchLayout l;
    // Column c counts from 0 but is shown from 1, so an untitled c of 2 becomes 第 3 列.
    auto titleOf = [&](int c) {
        const QString t = c < titles.size() ? titles[c].trimmed() : QString();
        return t.isEmpty() ? QStringLiteral("第 %1 列").arg(c + 1) : t;
    };
    int dateTime = -1, date = -1, time = -1;
    // When two columns share a role, the later one overwrites the earlier.
    for (int c = 0; c < int(roles.size()); ++c) {
        switch (roles[size_t(c)]) {
        case ColumnRole::Dept: l.column[PunchLayout::Dept] = c; l.title[PunchLayout::Dept] = titleOf(c); break;
        case ColumnRole::Name: l.column[PunchLayout::Name] = c; l.title[PunchLayout::Name] = titleOf(c); break;
        case ColumnRole::Number: l.column[PunchLayout::Number] = c; l.title[PunchLayout::Number] = titleOf(c); break;
        case ColumnRole::DateTime: dateTime = c; break;
        case ColumnRole::Date: date = c; break;
        case ColumnRole::Time: time = c; break;
        case ColumnRole::None: break;
        }
    }
    // One date-time column wins over a date and a time.
    if (dateTime >= 0) {
        l.column[PunchLayout::PunchTime] = dateTime;
        l.title[PunchLayout::PunchTime] = titleOf(dateTime);
    } else if (date >= 0 && time >= 0) {
        // Reached only with both a date and a time; either one alone leaves the punch time unset.
        // The date column then stands in the punch time's place.
        l.column[PunchLayout::PunchTime] = date;
        l.title[PunchLayout::PunchTime] = titleOf(date);
        l.timeColumn = time;
        l.timeTitle = titleOf(time);
    }
    return l;
}

} // namespace ColumnRoles

namespace {

[[noreturn]] void refuse(const QString& what)
{
    throw CommandRefused(QStringLiteral("列设置有误：%1").arg(what));
}

} // namespace

ColumnMapping ColumnMapping::parse(const QString& columns, std::optional<int> titleRow)
{
    ColumnMapping m;
    m.titleRow = titleRow;
    // A negative row is refused before any column is read; 0 is allowed and means the sheet has no
    // title row.
    if (titleRow && *titleRow < 0) refuse(QStringLiteral("标题行“%1”应为 0 或正整数").arg(*titleRow));
    // Empty parts are skipped, so a trailing comma or ",," is accepted.
    for (const QString& part : columns.split(u',', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        // eq is -1 when there is no '=' and 0 when nothing comes before it; both are refused.
        if (eq <= 0) refuse(QStringLiteral("“%1”应写作 角色=列，如 ygbh=3 或 ygbh=工号").arg(part));
        const std::optional<ColumnRole> role = ColumnRoles::fromKey(part.left(eq));
        if (!role)
            refuse(QStringLiteral("没有角色“%1”；可用的角色：bm、xm、ygbh、dksj、date、time").arg(part.left(eq).trimmed()));
        // Duplicates are found by role after the key is normalised, so "ygbh=3,YGBH=工号" is
        // refused.
        for (const Column& c : m.columns)
            if (c.role == *role) refuse(QStringLiteral("角色“%1”出现了两次").arg(ColumnRoles::key(*role)));
        Column c;
        c.role = *role;
        const QString col = part.mid(eq + 1).trimmed();
        if (col.isEmpty()) refuse(QStringLiteral("角色“%1”没有给出列").arg(ColumnRoles::key(*role)));
        bool isNumber = false;
        // A number is a column and anything else a title: "ygbh=3" reads column 3, "ygbh=工号" the
        // column titled 工号. toInt accepts a sign, so "-1" counts as a number and is refused by the
        // range check.
        const int n = col.toInt(&isNumber);
        if (isNumber && n >= 1 && n <= 16384) c.number = n;
        else if (isNumber) refuse(QStringLiteral("列号“%1”应在 1 到 16384 之间").arg(col));
        else c.title = col;
        m.columns.push_back(c);
    }
    // Completeness is checked only after every part is read, so one message names everything
    // missing.
    m.requireComplete();
    return m;
}

ColumnMapping ColumnMapping::ofRoles(const std::vector<ColumnRole>& roles, int titleRow)
{
    ColumnMapping m;
    m.titleRow = titleRow;
    // Index i becomes column i+1, and None entries are dropped. requireComplete is not called
    // here.
    for (size_t i = 0; i < roles.size(); ++i)
        if (roles[i] != ColumnRole::None) m.columns.push_back({roles[i], int(i) + 1, QString()});
    return m;
}

void ColumnMapping::requireComplete() const
{
    auto has = [&](ColumnRole r) {
        for (const Column& c : columns)
            if (c.role == r) return true;
        return false;
    };
    QStringList needed;
    if (!has(ColumnRole::Number)) needed << QStringLiteral("工号（ygbh）");
    // One date-time column, or both a date and a time, supply the punch time; the two messages can
    // appear together, joined by 、.
    if (!has(ColumnRole::DateTime) && !(has(ColumnRole::Date) && has(ColumnRole::Time)))
        needed << QStringLiteral("日期时间（dksj），或日期和时间（date 与 time）");
    if (!needed.isEmpty())
        throw CommandRefused(QStringLiteral("列设置缺少 %1：导入至少需要工号和打卡时间").arg(needed.join(QStringLiteral("、"))));
}

bool ColumnMapping::namesTitles() const
{
    // A column named by title (number 0) needs a title row to be read before resolve can place it.
    for (const Column& c : columns)
        if (c.number == 0) return true;
    return false;
}

bool ColumnMapping::resolve(const QStringList& titles, std::vector<ColumnRole>& roles) const
{
    roles.clear();
    for (const Column& c : columns) {
        // A numbered column maps straight to an index, whatever the titles say: number 3 becomes
        // index 2.
        int index = c.number - 1;
        if (c.number == 0) {
            index = -1;
            // The first matching title wins; each title is trimmed and compared without case
            // against c.title, which parse already trimmed.
            for (int i = 0; i < titles.size() && index < 0; ++i)
                if (titles[i].trimmed().compare(c.title, Qt::CaseInsensitive) == 0) index = i;
            // One unmatched title fails the whole resolve, and roles is then left partly filled.
            if (index < 0) return false;
        }
        if (roles.size() <= size_t(index)) roles.resize(size_t(index) + 1, ColumnRole::None);
        roles[size_t(index)] = c.role;
    }
    return true;
}

QStringList titlesOfRow(const std::vector<SheetCell>& cells)
{
    QStringList titles;
    for (const SheetCell& c : cells) titles << PunchLayout::titleOf(c);
    while (!titles.isEmpty() && titles.back().isEmpty()) titles.removeLast();
    return titles;
}
