#include "import/spreadsheetimport.h"
#include "session/session.h"
#include "session/progresspanel.h"
#include "import/punchdating.h"
#include "import/punchrows.h"
#include "import/rememberedcolumns.h"
#include "import/sheetchoiceneeded.h"
#include "import/sheetreader.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/value.h"
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <memory>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace SpreadsheetImport {

namespace {

constexpr qint64 ProgressEvery = 20000;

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

// The punches read from the file wait in a keyed database of their own in
// the temporary folder (attached to the connection, under the same key): the
// import holds a row in memory at a time whatever the file's size, and
// kq.mdb is not locked while the file is read. Writing there takes no lock
// on kq.mdb.
class Staging {
public:
    explicit Staging(Database& db) : m_db(db)
    {
        removeAbandoned();
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tallyvane-import-%1-XXXXXX.db").arg(::getpid()));
        file.setAutoRemove(false); // made 0600; the engine fills it
        if (!file.open()) throw CommandRefused(QStringLiteral("无法在临时文件夹中创建导入用的文件（%1）").arg(file.errorString()));
        m_file = file.fileName();
        file.close();
        try {
            m_db.exec(QStringLiteral("ATTACH DATABASE ?1 AS staging"), {{QStringLiteral("?1"), m_file}});
            m_attached = true;
            m_db.exec(QStringLiteral("PRAGMA staging.journal_mode = OFF"));
            m_db.exec(QStringLiteral("PRAGMA staging.synchronous = OFF"));
            m_db.exec(QStringLiteral("CREATE TABLE staging.punch (bm, xm, ygbh, dksj, nyr)"));
            m_db.exec(QStringLiteral("BEGIN"));
            m_reading = true;
            m_insert = std::make_unique<Statement>(
                m_db, QStringLiteral("INSERT INTO staging.punch (bm, xm, ygbh, dksj, nyr) VALUES (?1, ?2, ?3, ?4, ?5)"));
        } catch (...) {
            close();
            throw;
        }
    }
    ~Staging() { close(); }

    void add(const ImportedPunch& p)
    {
        try {
            m_insert->bind(1, p.deptKnown ? Value(p.bm) : Value());
            m_insert->bind(2, p.nameKnown ? Value(p.xm) : Value());
            m_unknownPeople |= !p.deptKnown || !p.nameKnown;
            m_insert->bind(3, p.ygbh);
            m_insert->bind(4, p.dksj);
            m_insert->bind(5, m_days.of(p.dksj));
            m_insert->step();
            m_insert->reset();
        } catch (const DatabaseError& e) {
            // The engine's message names kq.mdb; this file is the one that failed.
            throw CommandRefused(QStringLiteral("无法写入导入用的临时文件“%1”（临时文件夹所在的磁盘可能已满）：%2。数据未改变")
                                     .arg(QDir::toNativeSeparators(m_file), e.message()));
        }
    }

    void readingDone()
    {
        m_insert.reset();
        m_db.exec(QStringLiteral("COMMIT"));
        m_reading = false;
    }

    // A department or name the export does not give is the number's latest
    // record's, in kqk or the archive; failing that, no department, and the
    // number for a name.
    void fillUnknownPeople(Database& db)
    {
        if (!m_unknownPeople) return;
        const QString wanted = QStringLiteral("SELECT ygbh FROM staging.punch WHERE bm IS NULL OR xm IS NULL");
        db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS import_people (ygbh, bm, xm)"));
        db.exec(QStringLiteral("DELETE FROM temp.import_people"));
        db.exec(QStringLiteral("INSERT INTO temp.import_people SELECT ygbh, bm, xm FROM ("
                               "SELECT ygbh, bm, xm, max(dksj) FROM (SELECT ygbh, bm, xm, dksj FROM main.kqk WHERE ygbh IN (%1) "
                               "UNION ALL SELECT ygbh, bm, xm, dksj FROM main.kqkend WHERE ygbh IN (%1)) GROUP BY ygbh)")
                    .arg(wanted));
        db.exec(QStringLiteral(
            "UPDATE staging.punch SET "
            "bm = coalesce(bm, (SELECT p.bm FROM temp.import_people AS p WHERE p.ygbh = punch.ygbh), ''), "
            "xm = coalesce(xm, (SELECT p.xm FROM temp.import_people AS p WHERE p.ygbh = punch.ygbh), ygbh) "
            "WHERE bm IS NULL OR xm IS NULL"));
        db.exec(QStringLiteral("DROP TABLE temp.import_people"));
    }

    // New rows arrive with their nyr already, which is what dating them would give.
    void moveInto(Database& db)
    {
        db.exec(QStringLiteral(
            "INSERT INTO kqk (bm, xm, ygbh, dksj, nyr) SELECT bm, xm, ygbh, dksj, nyr FROM staging.punch ORDER BY rowid"));
    }

private:
    // Left by an import that was killed; a living process's file is its own.
    static void removeAbandoned()
    {
        const QDir tmp(QDir::tempPath());
        for (const QString& name : tmp.entryList({QStringLiteral("tallyvane-import-*.db")}, QDir::Files)) {
            const qint64 pid = name.section(u'-', 2, 2).toLongLong();
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
                QFile::remove(tmp.filePath(name));
                QFile::remove(tmp.filePath(name) + QStringLiteral("-journal"));
            }
        }
    }

    void close()
    {
        m_insert.reset();
        try {
            if (m_reading) m_db.exec(QStringLiteral("ROLLBACK"));
            if (m_attached) m_db.exec(QStringLiteral("DETACH DATABASE staging"));
        } catch (const TvError&) {
        }
        m_reading = m_attached = false;
        if (!m_file.isEmpty()) {
            QFile::remove(m_file);
            QFile::remove(m_file + QStringLiteral("-journal"));
        }
    }

    Database& m_db;
    QString m_file;
    std::unique_ptr<Statement> m_insert;
    DayTexts m_days;
    bool m_attached = false, m_reading = false;
    bool m_unknownPeople = false;
};

// The numbers whose records the import changed: those it brought rows for
// and those whose rows the dating gave a new nyr (a temporary trigger notes
// them). Gone with the import, whatever happens to it.
class TouchedNumbers {
public:
    explicit TouchedNumbers(Database& db) : m_db(db)
    {
        m_db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS import_numbers (ygbh)"));
        m_db.exec(QStringLiteral("DELETE FROM temp.import_numbers"));
        m_db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS import_redated AFTER UPDATE OF nyr ON main.kqk "
                                 "BEGIN INSERT INTO import_numbers VALUES (new.ygbh); END"));
    }
    ~TouchedNumbers()
    {
        try {
            m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.import_redated"));
            m_db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.import_numbers"));
        } catch (const TvError&) {
        }
    }
    void addStaged() { m_db.exec(QStringLiteral("INSERT INTO temp.import_numbers SELECT DISTINCT ygbh FROM staging.punch")); }

    // Rows that agree in every column but id (nulls agreeing) keep the one
    // with the smallest id: the whole table's rule, over the records of the
    // numbers the import touched. Their keys that hold more than one row are
    // found in kqk_ygbh_dksj alone, without reading a row; only those rows
    // are compared. Another number's records are as the last import that
    // brought that number left them, until one brings it again.
    void removeDuplicates()
    {
        m_db.exec(QStringLiteral(
            "DELETE FROM kqk WHERE id IN (SELECT k.id FROM "
            "(SELECT g.ygbh, g.dksj FROM kqk AS g WHERE g.ygbh IN (SELECT ygbh FROM temp.import_numbers) "
            "GROUP BY g.ygbh, g.dksj HAVING count(*) > 1) AS t "
            "JOIN kqk AS k ON k.ygbh = t.ygbh AND k.dksj IS t.dksj "
            "WHERE EXISTS (SELECT 1 FROM kqk AS o INDEXED BY kqk_ygbh_dksj WHERE o.ygbh = k.ygbh AND o.dksj IS k.dksj AND o.id < k.id "
            "AND o.bm IS k.bm AND o.xm IS k.xm AND o.bz IS k.bz AND o.js IS k.js AND o.nyr IS k.nyr AND o.shi IS k.shi))"));
    }

private:
    Database& m_db;
};

} // namespace

void setUpCollector(PunchColumns::Collector& collector, const Options& options, Database* db)
{
    collector.skipDamagedLines(options.skipDamaged);
    if (options.mapping) collector.useMapping(*options.mapping);
    else if (db) collector.useRemembered(RememberedColumnsStore::load(*db));
}

QString describeColumns(const PunchRows& rows, const QString& pickedSheet)
{
    const QString which = pickedSheet.isEmpty() ? QString() : QStringLiteral("工作表“%1”").arg(pickedSheet);
    QString how;
    switch (rows.columns) {
    case PunchRows::Columns::ByHand: how = QStringLiteral("按手工设置的列读取%1").arg(which); break;
    case PunchRows::Columns::Remembered:
        how = QStringLiteral("按上次为同样标题设置的列读取%1").arg(which);
        break;
    case PunchRows::Columns::Recognised: how = QStringLiteral("按%1格式读取%2").arg(rows.layoutName, which); break;
    }
    return rows.titleRow > 0 ? how + QStringLiteral("，第 %1 行为标题").arg(rows.titleRow) : how;
}

QString sheetWithPunches(const QString& path, const SheetChoiceNeeded& choice, const Options& options, Database* db)
{
    QString found;
    for (const SheetSummary& sheet : choice.sheets()) {
        qint64 punches = 0;
        try {
            PunchColumns::Collector probe(path, [&](ImportedPunch&&) { ++punches; });
            setUpCollector(probe, options, db);
            probe.skipDamagedLines(true);
            SheetReader::read(path, SheetChoice::byUser(sheet.name), probe);
            probe.finish();
        } catch (const TvError&) {
            continue;
        }
        if (punches == 0) continue;
        if (!found.isEmpty()) return QString();
        found = sheet.name;
    }
    return found;
}

Outcome run(Database& db, ProgressPanel& panel, const QString& path, const QString& sheetName)
{
    Options options;
    options.sheetName = sheetName;
    return run(db, panel, path, options);
}

Outcome run(Database& db, ProgressPanel& panel, const QString& path, const Options& options)
{
    const QString& sheetName = options.sheetName;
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
        Staging staging(db);
        qint64 staged = 0;
        const auto checkStop = [&] {
            if (options.check.stopRequested())
                throw WorkStopped(QStringLiteral("已停止导入，数据未改变。"));
        };
        PunchColumns::Collector collector(path, [&](ImportedPunch&& p) {
            staging.add(p);
            if (++staged % 1000 == 0) {
                options.check.steps(staged, std::max(options.expectedPunches, staged));
                checkStop();
            }
            if (staged % ProgressEvery == 0) panel.progress(QStringLiteral("已读取 %1 条记录……").arg(staged));
        });
        setUpCollector(collector, options, &db);
        QString pickedSheet;
        try {
            SheetReader::read(path, choice, collector);
        } catch (const SheetChoiceNeeded& several) {
            // Asked before a row is read: the collector is still fresh.
            pickedSheet = sheetWithPunches(path, several, options, &db);
            if (pickedSheet.isEmpty()) throw;
            SheetReader::read(path, SheetChoice::byUser(pickedSheet), collector);
        }
        const PunchRows rows = collector.finish();
        staging.readingDone();
        options.check.steps(0, 0); // the writing is not counted
        checkStop();
        Transaction tx(db);
        // The transient table and index of earlier versions are never
        // needed; one left behind must not stay in the way.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp"));
        db.exec(QStringLiteral("DROP INDEX IF EXISTS kqk_record"));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS kqk_ygbh_dksj ON kqk (ygbh, dksj)")); // the duplicates' way in
        TouchedNumbers touched(db);
        PunchDating::dateUnmarkedRows(db);
        outcome.read = int(rows.handedOver);
        outcome.skippedWithoutTime = rows.skippedWithoutTime;
        outcome.withoutNumber = rows.withoutNumber;
        outcome.damagedSkipped = rows.damaged;
        outcome.layout = describeColumns(rows, pickedSheet);
        outcome.columns = rows.columns;
        // Set by hand for titles the import did not know: the next such file is read alike.
        if (rows.columns == PunchRows::Columns::ByHand && !rows.titles.isEmpty())
            RememberedColumnsStore::remember(db, {rows.titles, rows.roles});
        staging.fillUnknownPeople(db);
        staging.moveInto(db);
        panel.addLine(outcome.layout + u'。');
        if (rows.skippedWithoutTime > 0)
            panel.addLine(QStringLiteral("已跳过 %1 行：“%2”为空。").arg(rows.skippedWithoutTime).arg(rows.punchTimeTitle));
        if (rows.damaged > 0) panel.addLine(QStringLiteral("已跳过 %1 行已损坏的记录。").arg(rows.damaged));
        if (rows.withoutNumber > 0)
            panel.addLine(QStringLiteral("已跳过 %1 行：有打卡时间而没有工号，无法归入员工。").arg(rows.withoutNumber));
        panel.addLine(QStringLiteral("导入数据完成！"));
        panel.addLine(QStringLiteral("正在清除重复记录......"));
        checkStop();
        touched.addStaged();
        touched.removeDuplicates();
        db.exec(QStringLiteral("DELETE FROM kqk WHERE ygbh = ''"));
        checkStop();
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
    Options options;
    options.sheetName = sheetName;
    return run(session, path, options);
}

Outcome run(Session& session, const QString& path, const Options& options)
{
    session.requireIdle();
    const bool listsWereOpen = session.employeeList().isOpen() || session.punchList().isOpen();
    session.closeLists();
    Outcome outcome;
    try {
        outcome = run(session.db(), session.progress(), path, options);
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
