#include "review/punchlistcorrections.h"
#include "session/session.h"

namespace {

const QString ByTime = QStringLiteral("dksj ASC");

} // namespace

CorrectionTarget PunchListCorrections::currentRow() const
{
    const DataSet& list = m_session.punchList();
    CorrectionTarget t;
    t.ygbh = list.param(QStringLiteral("dd")); // the listed employee: every row of the list is theirs
    if (list.isOpen() && list.currentRow() >= 0) {
        t.row = list.rowIdAt(list.currentRow());
        t.day = list.text(QStringLiteral("nyr"));
    }
    return t;
}

// "&5" enters the row for the day and people of the last click, wherever the list has moved since.
CorrectionTarget PunchListCorrections::clickedDay() const
{
    const Selection& s = m_session.selection();
    CorrectionTarget t;
    t.ygbh = Value(s.employeeNo);
    t.day = s.day;
    t.bm = s.dept;
    t.xm = s.name;
    return t;
}

// A mark is written to the row and read back in place; the list keeps its
// order. A deleted row leaves the list, the next one becoming current.
void PunchListCorrections::changeRow(const CorrectionItem& item)
{
    DataSet& list = m_session.punchList();
    if (!list.isOpen() || list.currentRow() < 0) return;
    const bool removing = item.command == &Corrections::deleteRow;
    if (removing && list.state() == DataSet::State::Insert) {
        list.cancel(); // a row never stored: dropping it is the deletion
        return;
    }
    if (removing) list.cancel();
    else list.post();
    Corrections c(m_session.db());
    (c.*item.command)(currentRow());
    list.reloadCurrent();
}

// Several rows in one transaction; afterwards, and after a failure too, the
// list is read again in time order.
void PunchListCorrections::changeAndReload(const CorrectionItem& item)
{
    DataSet& list = m_session.punchList();
    try {
        if (list.isOpen()) list.post();
        Corrections c(m_session.db());
        (c.*item.command)(currentRow());
    } catch (...) {
        try {
            list.cancel();
            list.reopen();
            list.sort(ByTime);
        } catch (...) {
        }
        throw;
    }
    list.reopen();
    list.sort(ByTime);
}

void PunchListCorrections::insertAndAppend(const CorrectionItem& item)
{
    DataSet& list = m_session.punchList();
    list.requireOpen("append");
    Corrections c(m_session.db());
    (c.*item.command)(clickedDay());
    list.appendStored(c.insertedRow());
}

void PunchListCorrections::run(const CorrectionItem& item)
{
    if (!item.command) return;
    m_session.requireIdle();
    switch (item.shown) {
    case CorrectionItem::Shown::Row: changeRow(item); break;
    case CorrectionItem::Shown::Reloaded: changeAndReload(item); break;
    case CorrectionItem::Shown::Appended: insertAndAppend(item); break;
    case CorrectionItem::Shown::None: break;
    }
}

std::optional<DateTime> PunchListCorrections::run(int key)
{
    const CorrectionItem& item = correctionItem(key);
    if (!item.command) return makeupDate();
    run(item);
    return std::nullopt;
}

DateTime PunchListCorrections::makeupDate()
{
    return Corrections::makeupDate(m_session.punchList().text(QStringLiteral("nyr")));
}
