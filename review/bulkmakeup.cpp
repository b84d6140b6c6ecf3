#include "review/bulkmakeup.h"
#include "session/session.h"
#include "review/makeup.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include <QTime>
#include <algorithm>

namespace BulkMakeup {

namespace {

int findEmployee(const DataSet& employees, const EmployeeDay& cell)
{
    const int bm = employees.fieldIndex(QStringLiteral("bm")), xm = employees.fieldIndex(QStringLiteral("xm")),
              ygbh = employees.fieldIndex(QStringLiteral("ygbh"));
    for (int r = 0; r < employees.recordCount(); ++r)
        if (employees.valueAt(r, ygbh).toText() == cell.ygbh && employees.valueAt(r, bm).toText() == cell.bm &&
            employees.valueAt(r, xm).toText() == cell.xm)
            return r;
    return -1;
}

// Slot times are hours and minutes; the make-up adds the seconds.
QTime readTime(const QString& text)
{
    return QTime::fromString(text.trimmed(), QStringLiteral("H:m"));
}

} // namespace

QStringList slotTimes(Database& db)
{
    std::vector<std::pair<QTime, QString>> times;
    for (const auto& row : db.query(QStringLiteral("select distinct dksj from dksjszk where dksj is not null")).rows) {
        const QString text = row[0].toText().trimmed();
        const QTime t = readTime(text);
        if (t.isValid() && std::none_of(times.begin(), times.end(), [&](const auto& p) { return p.first == t; }))
            times.emplace_back(t, text);
    }
    std::sort(times.begin(), times.end());
    QStringList out;
    for (const auto& p : times) out << p.second;
    return out;
}

int enter(Session& session, const std::vector<EmployeeDay>& cells, const QString& slotTime)
{
    session.requireIdle();
    if (cells.empty()) throw CommandRefused(QStringLiteral("没有选择要补卡的日期。"));
    if (!readTime(slotTime).isValid()) throw CommandRefused(QStringLiteral("“%1”不是有效的打卡时间，未补卡。").arg(slotTime));
    DataSet& employees = session.employeeList();
    if (!employees.isOpen()) session.openLists();
    std::vector<int> rows;
    for (const EmployeeDay& c : cells) {
        const int r = findEmployee(employees, c);
        if (r < 0) throw CommandRefused(QStringLiteral("人员列表中没有 %1 %2（%3），未补卡。").arg(c.bm, c.xm, c.ygbh));
        if (!c.day.isValid()) throw CommandRefused(QStringLiteral("无效的日期，未补卡。"));
        rows.push_back(r);
    }
    const int selected = employees.currentRow();
    const auto reselect = [&] {
        if (selected >= 0 && selected < employees.recordCount()) employees.moveTo(selected);
        // The punch list may hold rows a rollback took back.
        session.refreshPunchList();
    };
    Database& db = session.db();
    try {
        Transaction tx(db);
        for (size_t i = 0; i < cells.size(); ++i) {
            employees.moveTo(rows[i]);
            const QDate& d = cells[i].day;
            Makeup::enter(session, DateTexts::formatDate(DateTime::fromParts(d.year(), d.month(), d.day())), slotTime);
        }
        tx.commit();
    } catch (...) {
        reselect();
        throw;
    }
    reselect();
    return int(cells.size());
}

} // namespace BulkMakeup
