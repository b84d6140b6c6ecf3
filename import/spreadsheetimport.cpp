#include "import/spreadsheetimport.h"
#include "session/session.h"
#include "session/progresspanel.h"
#include "import/punchdating.h"
#include "import/punchrows.h"
#include "import/sheetreader.h"
#include "store/datetexts.h"
#include <QHash>

namespace SpreadsheetImport {

namespace {

// nyr of a day, computed once per day: a month's export has thirty-odd days.
class DayTexts {
public:
    const QString& of(DateTime dt)
    {
        const qint64 day = dt.datePart().seconds();
        auto it = m_texts.find(day);
        if (it == m_texts.end()) it = m_texts.insert(day, DateTexts::formatDate(dt));
        return *it;
    }

private:
    QHash<qint64, QString> m_texts;
};

void insertPunches(Database& db, const std::vector<ImportedPunch>& punches, DayTexts& days)
{
    // New rows arrive with their nyr already, which is what dating them would give.
    Statement insert(db, QStringLiteral("INSERT INTO kqk (bm, xm, ygbh, dksj, nyr) VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (const ImportedPunch& p : punches) {
        insert.bind(1, p.bm);
        insert.bind(2, p.xm);
        insert.bind(3, p.ygbh);
        insert.bind(4, p.dksj);
        insert.bind(5, days.of(p.dksj));
        insert.step();
        insert.reset();
    }
}

// Rows that agree in every column but id (nulls agreeing) keep the one with
// the smallest id. kqk_record, built for the import, covers the grouping and
// finds each group's rows.
void removeDuplicates(Database& db)
{
    db.exec(QStringLiteral(
        "DELETE FROM kqk WHERE id IN (SELECT k.id FROM "
        "(SELECT min(id) AS keep, ygbh, dksj, bm, xm, bz, js, nyr, shi FROM kqk "
        "GROUP BY ygbh, dksj, bm, xm, bz, js, nyr, shi HAVING count(*) > 1) AS g, kqk AS k "
        "WHERE k.ygbh IS g.ygbh AND k.dksj IS g.dksj AND k.bm IS g.bm AND k.xm IS g.xm AND k.bz IS g.bz "
        "AND k.js IS g.js AND k.nyr IS g.nyr AND k.shi IS g.shi AND k.id <> g.keep)"));
}

} // namespace

Outcome run(Database& db, ProgressPanel& panel, const QString& path, const QString& sheetName)
{
    db.requireWritable(); // before the file is read: it would be read for nothing
    panel.showPanel();
    panel.addLine(QStringLiteral("......"));
    panel.addLine(QStringLiteral("正在从电子表格导入数据......"));
    Outcome outcome;
    try {
        // The whole file is read and checked before the write lock is taken:
        // a slow or hostile file keeps no other command waiting, and one
        // refused holds nothing up. Dating the rows already in kqk first and
        // inserting the new ones with their nyr gives what dating all of them
        // after the insert would give.
        const SheetChoice choice = sheetName.isEmpty() ? SheetChoice::likeFile(path) : SheetChoice::byUser(sheetName);
        PunchColumns::Collector collector(path);
        SheetReader::read(path, choice, collector);
        const PunchRows rows = collector.finish();
        Transaction tx(db);
        // The transient table of earlier versions is never needed; one left
        // behind must not stay in the way.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp"));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS kqk_record ON kqk (ygbh, dksj, bm, xm, bz, js, nyr, shi)"));
        PunchDating::dateUnmarkedRows(db);
        outcome.read = int(rows.punches.size());
        outcome.skippedWithoutTime = rows.skippedWithoutTime;
        DayTexts days;
        insertPunches(db, rows.punches, days);
        if (rows.skippedWithoutTime > 0)
            panel.addLine(QStringLiteral("已跳过 %1 行：“%2”为空。").arg(rows.skippedWithoutTime).arg(rows.punchTimeTitle));
        panel.addLine(QStringLiteral("导入数据完成！"));
        panel.addLine(QStringLiteral("正在清除重复记录......"));
        removeDuplicates(db);
        db.exec(QStringLiteral("DELETE FROM kqk WHERE ygbh = ''"));
        // Kept only for the import: every analysed punch would have to update it.
        db.exec(QStringLiteral("DROP INDEX IF EXISTS kqk_record"));
        tx.commit();
    } catch (...) {
        panel.hidePanel();
        throw;
    }
    panel.addLine(QStringLiteral("数据整理完成！"));
    panel.hidePanel();
    return outcome;
}

Outcome run(Session& session, const QString& path, const QString& sheetName)
{
    session.requireIdle();
    const bool listsWereOpen = session.employeeList().isOpen() || session.punchList().isOpen();
    session.closeLists();
    Outcome outcome;
    try {
        outcome = run(session.db(), session.progress(), path, sheetName);
    } catch (...) {
        if (listsWereOpen) {
            try {
                session.openLists();
            } catch (...) {
            }
        }
        throw;
    }
    session.openLists();
    return outcome;
}

} // namespace SpreadsheetImport
