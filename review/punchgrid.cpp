/*
 * Widget-free logic behind the punch grid. A click copies the current punch row into the session's
 * highlight day and selection, and leaveNote reads that selection back to describe leave on that
 * day. selectEmployee and selectPunch move a list to the first row holding a value. rowMark and
 * statusMark classify a row for the grid's colour callbacks, and statusToolTip supplies the status
 * cell's hint.
 */
#include "review/punchgrid.h"
#include "session/leave.h"
#include "session/session.h"
#include "store/datetexts.h"
#include <QStringList>

namespace PunchGrid {

void cellClick(Session& session)
{
    DataSet& list = session.punchList();
    Selection& s = session.selection();
    // The highlight day is kept as the raw nyr text, and rowMark compares text, so only rows with
    // the same spelling light up.
    session.setHighlightDay(list.text(QStringLiteral("nyr")));
    s.dept = list.text(QStringLiteral("bm"));
    s.name = list.text(QStringLiteral("xm"));
    s.employeeNo = list.text(QStringLiteral("ygbh"));
    s.day = list.text(QStringLiteral("nyr"));
    // The refresh makes every row be painted again against the new highlight day.
    list.refresh();
}

QString leaveNote(Session& session)
{
    const Selection& s = session.selection();
    DateTime d;
    // An empty number or an unreadable day gives an empty note.
    if (s.employeeNo.isEmpty() || !DateTexts::tryParseDateOrIso(s.day.trimmed(), d)) return {};
    const QDate day(d.year(), d.month(), d.day());
    QStringList parts;
    // Only entries that cover this one day for this number are asked for.
    for (const LeaveEntry& e : LeaveBook::entries(session.db(), day, day, s.employeeNo)) {
        // Am gives 上午, Pm 下午 and a full day no prefix; a one-day morning entry without note
        // becomes 上午 followed by its type name.
        QString part = e.half == LeaveHalf::Am ? QStringLiteral("上午") : e.half == LeaveHalf::Pm ? QStringLiteral("下午") : QString();
        part += e.typeName();
        if (e.from != e.to)
            part += QStringLiteral("（%1 至 %2）").arg(e.from.toString(Qt::ISODate), e.to.toString(Qt::ISODate));
        if (!e.note.isEmpty()) part += QStringLiteral("，备注：") + e.note;
        parts << part;
    }
    if (parts.isEmpty()) return {};
    // The entries are joined with ；, headed by the name and ISO day.
    return QStringLiteral("%1 %2 请假：%3").arg(s.name, day.toString(Qt::ISODate), parts.join(QStringLiteral("；")));
}

namespace {

int findRow(const DataSet& ds, const char* field, const Value& wanted)
{
    // A closed set or a missing field gives -1; otherwise the first row whose value equals the
    // wanted one is returned.
    const int col = ds.isOpen() ? ds.fieldIndex(QLatin1String(field)) : -1;
    if (col < 0) return -1;
    for (int i = 0; i < ds.recordCount(); ++i)
        if (ds.valueAt(i, col) == wanted) return i;
    return -1;
}

} // namespace

bool selectEmployee(Session& session, const QString& ygbh)
{
    DataSet& employees = session.employeeList();
    const int row = findRow(employees, "ygbh", Value(ygbh));
    if (row < 0) return false;
    // Moving to the entry that is already current reloads nothing; the list
    // then already shows that number's punches.
    employees.moveTo(row);
    return true;
}

bool selectPunch(Session& session, qint64 id)
{
    DataSet& punches = session.punchList();
    const int row = findRow(punches, "id", Value(id));
    if (row < 0) return false;
    // moveTo makes the found row the current one, as a user's click would.
    punches.moveTo(row);
    return true;
}

RowMark rowMark(Session& session, int row)
{
    const DataSet& list = session.punchList();
    // Rows outside the list, or a closed list, are never marked.
    if (!list.isOpen() || row < 0 || row >= list.recordCount()) return RowMark::None;
    const int shi = list.fieldIndex(QStringLiteral("shi"));
    const int nyr = list.fieldIndex(QStringLiteral("nyr"));
    // shi is compared as the text "-1" and checked first, so a corrected row is red even on the
    // highlighted day.
    if (shi >= 0 && list.valueAt(row, shi).toText() == QLatin1String("-1")) return RowMark::HandMarked;
    if (nyr >= 0 && list.valueAt(row, nyr).toText() == session.highlightDay()) return RowMark::HighlightedDay;
    return RowMark::None;
}

StatusMark statusMark(Session& session, int row)
{
    const DataSet& list = session.punchList();
    const int bz = list.isOpen() ? list.fieldIndex(QStringLiteral("bz")) : -1;
    if (bz < 0 || row < 0 || row >= list.recordCount()) return StatusMark::None;
    // The word is trimmed and then matched exactly, so " 迟到 " is late while any other word gives
    // None.
    const QString word = list.valueAt(row, bz).toText().trimmed();
    if (word == QStringLiteral("迟到") || word == QStringLiteral("早退")) return StatusMark::LateOrEarly;
    if (word == QStringLiteral("未打卡")) return StatusMark::Missing;
    if (word == QStringLiteral("???")) return StatusMark::Undetermined;
    if (word == QStringLiteral("补卡")) return StatusMark::Makeup;
    if (word == QStringLiteral("重复打卡")) return StatusMark::Repeated;
    return StatusMark::None;
}

QString statusToolTip(StatusMark mark)
{
    // Only Undetermined has a tooltip.
    return mark == StatusMark::Undetermined ? QStringLiteral("未能确定本日的班次：没有一个班次与本日的打卡相符") : QString();
}

} // namespace PunchGrid
