// The import's figures: reading 60,000 rows of an .xls (date cells beside
// date-time texts); importing them into a kqk that already holds 500,000
// rows, in this process and as tallyvane-cli beside an INSERT ... SELECT of
// the same rows through tallyvane-cli sql; and a 1,000,000-row CSV through
// tallyvane-cli, its time beside one INSERT ... SELECT of as many rows and
// its peak memory.
#include "session/session.h"
#include "bench/biff8writer.h"
#include "bench/punchgen.h"
#include "import/punchrows.h"
#include "store/datetexts.h"
#include "import/sheetreader.h"
#include "import/spreadsheetimport.h"
#include "store/database.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Every export holds this many punch rows. The same number sizes the staged INSERT ... SELECT, so
// both command-line figures insert equal row counts.
constexpr int FileRows = 60000;

std::vector<GeneratedPunch> monthOfPunches(DateTime firstDay, unsigned seed)
{
    PunchGenOptions o;
    o.employees = 2400; // about 63,000 punches a month; the first 60,000 are kept
    o.firstDay = firstDay;
    o.seed = seed;
    std::vector<GeneratedPunch> out;
    generatePunches(o, [&](const GeneratedPunch& p) {
        // Once out is full, later punches are dropped, but generation still runs to its end. Only
        // the first FileRows in generation order are kept.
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
    // A header row goes first, which is why one extra slot is reserved. The four columns carry bm,
    // xm, ygbh and dksj in that order.
    rows.push_back({Biff8Writer::text(QStringLiteral("部门")), Biff8Writer::text(QStringLiteral("姓名")),
                    Biff8Writer::text(QStringLiteral("登记号码")), Biff8Writer::text(QStringLiteral("日期时间"))});
    for (const auto& p : punches)
        rows.push_back({Biff8Writer::text(p.bm), Biff8Writer::text(p.xm), Biff8Writer::number(p.ygbh.toDouble()),
                        dateCells ? Biff8Writer::dateTime(p.dksj) : Biff8Writer::text(p.dksj.toIso())});
    // The sheet takes the file's base name, so "2010-12.xls" gives a sheet called "2010-12"
    // whichever folder the file is in.
    Biff8Writer::write(path, QFileInfo(path).completeBaseName(), rows);
}

// The import alone, and with the window's lists opened again after it (what
// the window and the command line wait for).
struct Timed {
    // Both are seconds from one timer. withLists includes the import, so the cost of reopening the
    // lists alone is withLists - import.
    double import = 0, withLists = 0;
};

Timed timedImport(Session& s, const QString& file)
{
    QElapsedTimer t;
    t.start();
    // The lists are closed before the clock runs into the import and reopened after it. The timed
    // span therefore covers the import and the reopening, not the work of lists left open.
    s.closeLists();
    SpreadsheetImport::run(s.db(), s.progress(), file);
    Timed out;
    out.import = t.elapsed() / 1000.0;
    s.openLists();
    out.withLists = t.elapsed() / 1000.0;
    return out;
}

// Adds the punches it reads to the caller's counter without resetting it, so the counter must
// start at zero. finish() runs after the read, and its work falls inside the timed span.
double readSeconds(const QString& file, size_t& punches)
{
    QElapsedTimer t;
    t.start();
    PunchColumns::Collector collector(file, [&](ImportedPunch&&) { ++punches; });
    SheetReader::read(file, SheetChoice::likeFile(file), collector);
    collector.finish();
    return t.elapsed() / 1000.0;
}

// Runs a program of ours beside this one, through peakrss when peakKb is
// wanted; its wall time in seconds. Exits on failure: a figure of a failed
// run would mislead.
double runTimed(const QString& program, const QStringList& args, long* peakKb = nullptr)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList all = args;
    QString exe = dir + u'/' + program;
    QString peakFile;
    if (peakKb) {
        // The peak file is named after this process's id and removed after each read, so one name
        // serves every call in turn.
        peakFile = QDir::temp().filePath(QStringLiteral("bench-peak-%1").arg(QCoreApplication::applicationPid()));
        // Under peakrss the arguments become the peak file, then the real program, then its own
        // arguments.
        all = QStringList{peakFile, exe} + args;
        exe = dir + QStringLiteral("/peakrss");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(exe, all);
    // The wait has no time limit. A crash or a non-zero exit ends the whole benchmark rather than
    // printing a figure.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(args.join(u' ')));
        std::exit(1);
    }
    // The time is taken before the peak file is read, so reading it is not counted.
    const double seconds = t.elapsed() / 1000.0;
    if (peakKb) {
        QFile f(peakFile);
        *peakKb = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLong() : -1;
        f.remove();
    }
    return seconds;
}

void writeCsv(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::exit(1);
    f.write("部门,姓名,登记号码,日期时间\n");
    PunchGenOptions o;
    // This gives enough employees for rows at roughly 80 punches each a month: 1,000,000 / 80 + 1
    // = 12,501. Any punches past rows are skipped by the check on written.
    o.employees = rows / 80 + 1;
    int written = 0;
    QByteArray buf;
    generatePunches(o, [&](const GeneratedPunch& p) {
        if (written >= rows) return;
        ++written;
        buf += p.bm.toUtf8() + ',' + p.xm.toUtf8() + ',' + p.ygbh.toUtf8() + ',' + p.dksj.toIso().toUtf8() + '\n';
        // The buffer is flushed once it passes 1 MiB (1,048,576 bytes), so memory stays bounded
        // while a million lines are written. The last partial buffer is written after generation
        // ends.
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    });
    f.write(buf);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // This fixes how DateTexts formats dates, which decides the nyr texts staged for the sql
    // comparison.
    DateTexts::setLocale(QLocale(QLocale::C));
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
    const QString kqCli = dir.filePath(QStringLiteral("kq-cli.mdb")), kqSql = dir.filePath(QStringLiteral("kq-sql.mdb"));
    // The copies are taken before any import, so the text import, the command-line import and the
    // command-line sql each start from the same 500,000 rows.
    for (const QString& copy : {kqText, kqCli, kqSql}) QFile::copy(kq, copy);
    // The seeds differ (7 and 8), so the two months hold different punches, not the same ones
    // shifted.
    const auto december = monthOfPunches(DateTime::fromParts(2010, 12, 1), 7);
    const auto january = monthOfPunches(DateTime::fromParts(2011, 1, 1), 8);
    // The text export sits in its own folder so it can keep the name 2010-12.xls, and with it the
    // same sheet name as the date-cell export.
    QDir(dir.path()).mkdir(QStringLiteral("text"));
    const QString first = dir.filePath(QStringLiteral("2010-12.xls")), second = dir.filePath(QStringLiteral("2011-01.xls"));
    const QString firstText = dir.filePath(QStringLiteral("text/2010-12.xls"));
    writeExport(first, december);
    writeExport(second, january);
    writeExport(firstText, december, false);
    std::printf("export: %d rows, %.1f MB\n", FileRows, QFileInfo(first).size() / 1e6);

    std::printf("reading the .xls into punches (target: date cells at most 0.2 s and 1.5x the texts):\n");
    size_t n1 = 0, n2 = 0;
    const double readDates = readSeconds(first, n1), readTexts = readSeconds(firstText, n2);
    std::printf("  date cells     : %.3f s (%zu punches)\n", readDates, n1);
    std::printf("  date-time texts: %.3f s (%zu punches)\n", readTexts, n2);
    // Above 1 means date cells read more slowly than texts. The printed target allows up to 1.5.
    std::printf("  ratio: %.2f\n", readDates / readTexts);

    Timed withTexts;
    {
        Session s(kqText);
        s.openLists();
        // This runs on its own copy, so the text import meets the same 500,000 rows as the first
        // date-cell import below.
        withTexts = timedImport(s, firstText);
    }
    {
        Session s(kq);
        s.openLists();
        // The three imports share one session, so kqk grows between them. The third repeats the
        // first file, whose rows are already present by then.
        const Timed firstImport = timedImport(s, first);
        const Timed secondImport = timedImport(s, second);
        const Timed again = timedImport(s, first);
        // The count after all three shows how many rows the repeated file added.
        const qint64 total = s.db().scalar(QStringLiteral("SELECT count(*) FROM kqk")).toInt();
        std::printf("import of %d rows into the 500,000, in this process (target: date cells at most 0.5 s);\n"
                    "the import, then with the window's lists opened again:\n", FileRows);
        const auto line = [](const char* what, const Timed& t) {
            std::printf("  %-40s %.3f s, %.3f s\n", what, t.import, t.withLists);
        };
        line("date cells:", firstImport);
        line("date-time texts (other copy):", withTexts);
        line("date cells, next month's file:", secondImport);
        line("date cells, the same file again:", again);
        std::printf("  kqk after: %lld rows\n", (long long)total);
    }

    // The same rows, staged untimed, go in through the command line's sql.
    {
        // The staged rows are written in this untimed step, so the timed sql command only moves
        // them from src into kqk.
        auto db = Database::open(kqSql);
        db->exec(QStringLiteral("CREATE TABLE src (bm, xm, ygbh, dksj, nyr)"));
        Transaction tx(*db);
        Statement st(*db, QStringLiteral("INSERT INTO src VALUES (?1, ?2, ?3, ?4, ?5)"));
        for (const auto& p : december) {
            st.bind(1, p.bm);
            st.bind(2, p.xm);
            st.bind(3, p.ygbh);
            st.bind(4, p.dksj);
            st.bind(5, DateTexts::formatDate(p.dksj));
            st.step();
            // reset lets the one prepared statement take the next row's values.
            st.reset();
        }
        tx.commit();
    }
    const double cliImport = runTimed(QStringLiteral("tallyvane-cli"), {QStringLiteral("--db"), kqCli, QStringLiteral("import"), first});
    const double cliSql = runTimed(QStringLiteral("tallyvane-cli"),
                                   {QStringLiteral("--db"), kqSql, QStringLiteral("sql"),
                                    QStringLiteral("INSERT INTO kqk (bm, xm, ygbh, dksj, nyr) SELECT bm, xm, ygbh, dksj, nyr FROM src")});
    std::printf("tallyvane-cli, %d rows into the 500,000 (target: import at most 2x sql):\n", FileRows);
    std::printf("  import of the .xls:          %.3f s\n", cliImport);
    std::printf("  sql INSERT ... SELECT:       %.3f s\n", cliSql);
    std::printf("  ratio: %.2f\n", cliImport / cliSql);

    constexpr int CsvRows = 1000000;
    const QString csv = dir.filePath(QStringLiteral("million.csv"));
    writeCsv(csv, CsvRows);
    long peak = 0;
    // The database path is new in this directory, so the CSV import does not start from the
    // 500,000 rows.
    const double csvImport = runTimed(QStringLiteral("tallyvane-cli"),
                                      {QStringLiteral("--db"), dir.filePath(QStringLiteral("csv.mdb")), QStringLiteral("import"), csv}, &peak);
    // i runs from 0 to CsvRows - 1, one row each, so there are CsvRows rows. Eighty consecutive i
    // share an employee, with four punches a day over days 10 to 29. Every part starts at 10, so
    // no zero padding is needed. For i = 85 the row is employee 工人1, number 10001, time
    // '2010-11-11 13:45:30'.
    const double csvFloor = runTimed(
        QStringLiteral("tallyvane-cli"),
        {QStringLiteral("--db"), dir.filePath(QStringLiteral("floor.mdb")), QStringLiteral("sql"),
         QStringLiteral("INSERT INTO kqk (bm, xm, ygbh, dksj, nyr) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < %1) SELECT '生产部', '工人' || (i / 80), CAST(10000 + i / 80 AS TEXT), "
                        "'2010-11-' || (10 + i % 80 / 4) || ' ' || (10 + i % 4 * 3) || ':' || (10 + i % 50) || ':30', "
                        "'2010-11-' || (10 + i % 80 / 4) FROM n")
             .arg(CsvRows - 1)});
    std::printf("a %d-row CSV (%.0f MB) through tallyvane-cli (targets: peak under 200 MB, at most 3x the INSERT ... SELECT):\n",
                CsvRows, QFileInfo(csv).size() / 1e6);
    // The peak is read in kilobytes and divided by 1024 for megabytes. An unreadable peak file
    // shows as 0.
    std::printf("  import:                      %.3f s, peak resident %ld MB\n", csvImport, peak / 1024);
    std::printf("  sql INSERT ... SELECT:       %.3f s\n", csvFloor);
    std::printf("  ratio: %.2f\n", csvImport / csvFloor);
    return 0;
}
