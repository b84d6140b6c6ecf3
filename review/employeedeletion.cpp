/*
 * Deletes every kqk row of one ygbh after backing up the database. describe gathers the figures
 * for the confirmation and question turns them into its text. remove then writes the backup,
 * deletes the rows and removes the employee's day shifts inside one Transaction. The Session
 * overloads refuse during a run, and after a removal they close and reopen the lists.
 */
#include "review/employeedeletion.h"
#include "session/dayshifts.h"
#include "session/session.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/errors.h"
#include <QDir>

namespace EmployeeDeletion {

namespace {
// IS rather than =, so the entry of rows without a number can be removed too.
const QString SameNumber = QStringLiteral(" from kqk where ygbh is :ygbh");
} // namespace

Target describe(Database& db, const QString& bm, const QString& xm, const Value& ygbh)
{
    db.requireWritable();
    Target t;
    t.backupFolder = Backup::folderFor(db.path());
    t.bm = bm;
    t.xm = xm;
    t.ygbh = ygbh;
    // Counted with the same IS clause the delete uses, so the figure shown matches what remove
    // deletes; a null ygbh counts the rows without a number.
    t.records = db.scalar(QStringLiteral("select count(*)") + SameNumber, {{":ygbh", t.ygbh}}).toInt();
    return t;
}

Target describe(Session& session)
{
    session.requireIdle();
    const DataSet& employees = session.employeeList();
    if (!employees.isOpen() || employees.currentRow() < 0)
        throw CommandRefused(QStringLiteral("人员列表为空，没有可删除的人员。"));
    return describe(session.db(), employees.text(QStringLiteral("bm")), employees.text(QStringLiteral("xm")),
                    employees.value(QStringLiteral("ygbh")));
}

QString question(const Target& t)
{
    // A null ygbh is shown as （无编号） rather than as empty text.
    const QString number = t.ygbh.isNull() ? QStringLiteral("（无编号）") : t.ygbh.toText();
    return QStringLiteral("确定删除 %1 %2（编号 %3）的全部 %4 条打卡记录吗？\n删除前先把整个数据库备份到文件夹“%5”。")
        .arg(t.bm, t.xm, number)
        .arg(t.records)
        .arg(QDir::toNativeSeparators(t.backupFolder));
}

QString remove(Database& db, const Target& t)
{
    db.requireWritable();
    Transaction tx(db);
    // The backup is written before the delete. If it throws, the delete never runs and the
    // transaction is not committed.
    const QString backup = Backup::writeToFolder(db);
    db.exec(QStringLiteral("delete") + SameNumber, {{":ygbh", t.ygbh}});
    DayShifts::removeEmployee(db, t.ygbh.toText());
    tx.commit();
    return backup;
}

QString remove(Session& session, const Target& t)
{
    session.requireIdle();
    const QString backup = remove(session.db(), t);
    // The lists are closed and reopened so that neither one still shows the deleted rows.
    session.closeLists();
    session.openLists();
    return backup;
}

} // namespace EmployeeDeletion
