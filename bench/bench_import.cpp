// Importing a 60,000-row .xls into a kqk that already holds 500,000 rows,
// beside the floor: the same rows inserted into an empty table in one
// transaction.
#include "session/session.h"
#include "bench/biff8writer.h"
#include "bench/punchgen.h"
#include "import/punchrows.h"
#include "import/sheetreader.h"
#include "import/spreadsheetimport.h"
#include "store/database.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int FileRows = 60000;

std::vector<GeneratedPunch> monthOfPunches(DateTime firstDay, unsigned seed)
{
    PunchGenOptions o;
    o.employees = 2400; // about 63,000 punches a month; the first 60,000 are kept
    o.firstDay = firstDay;
    o.seed = seed;
    std::vector<GeneratedPunch> out;
    generatePunches(o, [&](const GeneratedPunch& p) {
        if (int(out.size()) < FileRows) out.push_back(p);
    });
    return out;
}

// Date-times as date cells, as a spreadsheet program saves them, or as texts,
// as many time clocks write them.
void writeExport(const QString& path, const std::vector<GeneratedPunch>& punches, bool dateCells = true)
{
    std::vector<Biff8Writer::Row> rows;
    rows.reserve(punches.size() + 1);
    rows.push_back({Biff8Writer::text(QStringLiteral("部门")), Biff8Writer::text(QStringLiteral("姓名")),
                    Biff8Writer::text(QStringLiteral("登记号码")), Biff8Writer::text(QStringLiteral("日期时间"))});
    for (const auto& p : punches)
        rows.push_back({Biff8Writer::text(p.bm), Biff8Writer::text(p.xm), Biff8Writer::number(p.ygbh.toDouble()),
                        dateCells ? Biff8Writer::dateTime(p.dksj) : Biff8Writer::text(p.dksj.toIso())});
    Biff8Writer::write(path, QFileInfo(path).completeBaseName(), rows);
}

double floorSeconds(const QString& path, const std::vector<GeneratedPunch>& punches)
{
    auto db = Database::open(path);
    db->exec(QStringLiteral("CREATE TABLE plain (bm VARCHAR(50), xm VARCHAR(50), ygbh VARCHAR(50), dksj DATETIME)"));
    QElapsedTimer t;
    t.start();
    Transaction tx(*db);
    Statement st(*db, QStringLiteral("INSERT INTO plain VALUES (?1, ?2, ?3, ?4)"));
    for (const auto& p : punches) {
        st.bind(1, p.bm);
        st.bind(2, p.xm);
        st.bind(3, p.ygbh);
        st.bind(4, p.dksj);
        st.step();
        st.reset();
    }
    tx.commit();
    return t.elapsed() / 1000.0;
}

double timedImport(Session& s, const QString& file)
{
    QElapsedTimer t;
    t.start();
    SpreadsheetImport::run(s, file);
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // --keep leaves the generated database and exports for a closer look.
    if (app.arguments().contains(QStringLiteral("--keep"))) {
        dir.setAutoRemove(false);
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    }
    const QString kq = dir.filePath(QStringLiteral("kq.mdb"));
    {
        PunchGenOptions o;
        o.employees = 6100; // x 31 days x about 2.6 punches = about 500,000 rows
        auto db = Database::open(kq);
        QElapsedTimer t;
        t.start();
        const qint64 n = insertPunches(*db, o);
        std::printf("kqk before the import: %lld rows (generated in %.1f s)\n", (long long)n, t.elapsed() / 1000.0);
    }
    const QString kqText = dir.filePath(QStringLiteral("kq-text.mdb"));
    QFile::copy(kq, kqText);
    const auto december = monthOfPunches(DateTime::fromParts(2010, 12, 1), 7);
    const auto january = monthOfPunches(DateTime::fromParts(2011, 1, 1), 8);
    QDir(dir.path()).mkdir(QStringLiteral("text"));
    const QString first = dir.filePath(QStringLiteral("2010-12.xls")), second = dir.filePath(QStringLiteral("2011-01.xls"));
    const QString firstText = dir.filePath(QStringLiteral("text/2010-12.xls"));
    writeExport(first, december);
    writeExport(second, january);
    writeExport(firstText, december, false);
    std::printf("export: %d rows, %.1f MB\n", FileRows, QFileInfo(first).size() / 1e6);

    for (const QString& file : {first, firstText}) {
        QElapsedTimer t;
        t.start();
        const PunchRows rows = PunchColumns::read(SheetReader::read(file), file);
        std::printf("  reading the .xls alone, %s: %.3f s (%zu punches)\n",
                    file == first ? "date cells     " : "date-time texts", t.elapsed() / 1000.0, rows.punches.size());
    }

    double withTexts;
    {
        Session s(kqText);
        s.openLists();
        withTexts = timedImport(s, firstText);
    }
    Session s(kq);
    s.openLists();
    const double firstImport = timedImport(s, first);
    const double secondImport = timedImport(s, second);
    const double again = timedImport(s, first);
    const qint64 total = s.db().scalar(QStringLiteral("SELECT count(*) FROM kqk")).toInt();
    const double floor = floorSeconds(dir.filePath(QStringLiteral("floor.mdb")), december);

    std::printf("import end to end (target < 2 s):\n");
    std::printf("  date cells, first import (builds the duplicate index): %.3f s\n", firstImport);
    std::printf("  date-time texts, first import (same, other copy):      %.3f s\n", withTexts);
    std::printf("  date cells, next month's file:                         %.3f s\n", secondImport);
    std::printf("  date cells, the same file again (all duplicates):      %.3f s\n", again);
    std::printf("kqk after: %lld rows\n", (long long)total);
    std::printf("floor: %d rows into an empty table in one transaction: %.3f s\n", FileRows, floor);
    std::printf("ratio to the floor: date cells %.1f, date-time texts %.1f, next month %.1f\n", firstImport / floor,
                withTexts / floor, secondImport / floor);
    return 0;
}
