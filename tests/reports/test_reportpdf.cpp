/*
 * Tests the PDF and xlsx writers for the anomaly and attendance reports and for the month sheet.
 * The Reports fixture fills a temporary database through a callback, drops its own connection,
 * opens a Session and a Statistics on the file, recomputes, and builds both report forms from the
 * results. Tests write PDFs and read them back with pdftools as page counts, text, word boxes in
 * points and rendered PNGs. They cover page breaks by band height, where headings, titles, fields
 * and rules land, text wrapping, a failed export keeping the old file, and progress counts and
 * stops for every writer.
 */
#include "pdftools.h"
#include "reportfixture.h"
#include "testsupport.h"
#include "session/session.h"
#include "reports/attendancereport.h"
#include "reports/reportfonts.h"
#include "reports/reportpdf.h"
#include "reports/monthsheet.h"
#include "reports/monthsheetreport.h"
#include "reports/monthsheetxlsx.h"
#include "reports/xlsxexport.h"
#include "reports/statistics.h"
#include "reports/anomalyreport.h"
#include "store/database.h"
#include "store/errors.h"
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Statistics over a fresh database, the two report layouts over them.
struct Reports {
    explicit Reports(const std::function<void(Database&)>& fill)
    {
        ensureGuiApp();
        fill(tmp.db());
        // Closes the TempDb's own connection so the Session is the one that opens the file.
        tmp.database.reset();
        session = std::make_unique<Session>(tmp.path());
        stats = std::make_unique<Statistics>(*session);
        // Must run before anomalyTotals and attendanceDays are read for the two forms.
        stats->recompute();
        anomaly = std::make_unique<AnomalyReport>(stats->anomalyTotals());
        attendance = std::make_unique<AttendanceReport>(stats->attendanceDays());
    }
    // Writes the given forms, in order, into one PDF in the temporary directory and returns its
    // path.
    QString write(const QString& name, std::vector<const ReportForm*> forms)
    {
        const QString path = tmp.tmp.filePath(name);
        writeReportsPdf(path, forms);
        return path;
    }
    QString both(const QString& name) { return write(name, {anomaly.get(), attendance.get()}); }

    TempDb tmp;
    std::unique_ptr<Session> session;
    std::unique_ptr<Statistics> stats;
    std::unique_ptr<AnomalyReport> anomaly;
    std::unique_ptr<AttendanceReport> attendance;
};

// Zero-pads to three digits, e.g. 7 gives 员007.
QString person(int i) { return QStringLiteral("员%1").arg(i, 3, 10, QLatin1Char('0')); }

const PdfWord* findWord(const std::vector<PdfWord>& words, int page, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text) return &w;
    return nullptr;
}

double mm(double points) { return points / PointsPerMm; }

// Top edges, in mm from the paper's edge, of the full-width black lines drawn
// across the table on one rendered page.
std::vector<double> ruleTops(const QString& png, double dpi)
{
    // Reads each pixel row between 12 and 76 mm across and counts it as a rule when more than 95%
    // of that strip is darker than grey 128; only the first row of each run is kept, converted to
    // mm. At 200 dpi, pxPerMm is about 7.874, so x0 = 94 and x1 = 598, and a row needs at least
    // 479 of 504 dark pixels.
    const QImage img(png);
    const double pxPerMm = dpi / 25.4;
    const int x0 = int(12 * pxPerMm), x1 = int(76 * pxPerMm);
    std::vector<double> tops;
    bool inLine = false;
    for (int y = 0; y < img.height(); ++y) {
        int dark = 0;
        for (int x = x0; x < x1; ++x) dark += qGray(img.pixel(x, y)) < 128;
        const bool line = dark > 0.95 * (x1 - x0);
        // Recording only on the edge into a run makes a rule several pixels thick count once.
        if (line && !inLine) tops.push_back(y / pxPerMm);
        inLine = line;
    }
    return tops;
}

struct PagingCase {
    int rows;
    int anomalyPages;
    int attendancePages;
};

class ReportPaging : public ::testing::TestWithParam<PagingCase> {};

// The first page holds the title band and 29 rows; later pages 31 anomaly or
// 32 attendance rows.
TEST_P(ReportPaging, PagesFollowTheBandHeights)
{
    const PagingCase c = GetParam();
    Reports r([&](Database& db) { insertPeople(db, c.rows); });
    EXPECT_EQ(pdfPages(r.write("anomaly.pdf", {r.anomaly.get()})), c.anomalyPages);
    EXPECT_EQ(pdfPages(r.write("attendance.pdf", {r.attendance.get()})), c.attendancePages);
    // Each form starts on its own page, so the combined file has the sum of the pages.
    EXPECT_EQ(pdfPages(r.both("both.pdf")), c.anomalyPages + c.attendancePages);
}

// Worked pages: 61 rows need 29 + 31 + 1 anomaly rows, which is 3 pages, but 29 + 32 = 61
// attendance rows, which is 2. 70 rows overflow both to 3 pages. 0 rows still print one page.
INSTANTIATE_TEST_SUITE_P(Rows, ReportPaging,
                         ::testing::Values(PagingCase{0, 1, 1}, PagingCase{5, 1, 1}, PagingCase{29, 1, 1},
                                           PagingCase{30, 2, 2}, PagingCase{61, 3, 2}, PagingCase{70, 3, 3}),
                         [](const auto& info) { return "rows" + std::to_string(info.param.rows); });

TEST(ReportPdf, ThreePagesCarryEveryRowAndTheTitleBandOnlyFirst)
{
    Reports r([](Database& db) { insertPeople(db, 70); });
    const QString pdf = r.both("reports-70.pdf");
    ASSERT_EQ(pdfPages(pdf), 6);
    keepPagesAsPng(pdf, QStringLiteral("report-70rows"));

    const QString first = pdfText(pdf, 1, 1);
    for (const char* t : {"考勤异常统计", "编号", "累计"}) EXPECT_TRUE(first.contains(QString::fromUtf8(t))) << t;
    const QString firstOfSecond = pdfText(pdf, 4, 4);
    for (const char* t : {"出勤天数统计", "编号", "出勤天数"}) EXPECT_TRUE(firstOfSecond.contains(QString::fromUtf8(t))) << t;
    // Headings and titles belong to the title band, which only pages 1 and 4 carry.
    for (int page : {2, 3, 5, 6}) {
        const QString text = pdfText(pdf, page, page);
        for (const char* t : {"统计", "编号", "累计", "部 门", "姓 名", "出勤天数"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(t))) << "page " << page << ": " << t;
    }
    // Every row once in each report, in the data set's order.
    for (auto [firstPage, lastPage] : {std::pair{1, 3}, std::pair{4, 6}}) {
        const QString text = pdfText(pdf, firstPage, lastPage);
        int at = 0;
        // pos must not go back; a missing row gives −1 and fails the check as well.
        for (int i = 1; i <= 70; ++i) {
            const QString row = QStringLiteral("行政部 %1 %2").arg(person(i)).arg(1000 + i);
            EXPECT_EQ(text.count(row), 1) << row.toStdString();
            const int pos = text.indexOf(row);
            EXPECT_GT(pos, at - 1) << row.toStdString();
            at = pos;
        }
    }
    const QString anomalyText = pdfText(pdf, 1, 3);
    EXPECT_TRUE(anomalyText.contains(QStringLiteral("%1 1011 迟到 12").arg(person(11))));
    EXPECT_TRUE(pdfText(pdf, 4, 6).contains(QStringLiteral("%1 1070 1").arg(person(70))));
}

// Heading boxes take their text's size at the listed left edges; the two
// blanks of "部  门" etc. show as a gap of two blank widths.
TEST(ReportPdf, TitleHeadingsAndFieldsSitWhereTheLayoutPutsThem)
{
    Reports r([](Database& db) { insertPeople(db, 3); });
    const QString pdf = r.both("positions.pdf");
    keepPagesAsPng(pdf, QStringLiteral("report-3rows"));
    const auto words = pdfWords(pdf);

    // Set to 72 dpi so the blank's advance comes out in points, the unit of the word boxes;
    // nothing is written to the file.
    QPdfWriter probe(QStringLiteral("/dev/null"));
    probe.setResolution(72);
    const double blank = QFontMetricsF(ReportFonts::font(ReportLayouts::FontRole::Heading), &probe).horizontalAdvance(u' ');
    ASSERT_GT(blank, 0);

    struct Heading {
        int page;
        const char* first;
        const char* second; // after the two blanks; null for a heading without
        double left;
    };
    const Heading headings[] = {
        {1, "部", "门", 2.1},  {1, "姓", "名", 17.2}, {1, "编号", nullptr, 32.5}, {1, "备", "注", 47.6},
        {1, "累计", nullptr, 63.0}, {2, "部", "门", 3.7}, {2, "姓", "名", 19.1}, {2, "编号", nullptr, 35.5},
        {2, "出勤天数", nullptr, 50.5},
    };
    for (const Heading& h : headings) {
        const PdfWord* w = findWord(words, h.page, QString::fromUtf8(h.first));
        ASSERT_TRUE(w) << h.first;
        // Lefts are mm from a 10 mm margin; every heading's top sits 14.8 mm below it.
        EXPECT_NEAR(mm(w->xMin), 10 + h.left, 0.6) << h.first;
        EXPECT_NEAR(mm(w->yMin), 10 + 14.8, 1.0) << h.first;
        if (!h.second) continue;
        const PdfWord* w2 = findWord(words, h.page, QString::fromUtf8(h.second));
        ASSERT_TRUE(w2) << h.second;
        // The gap between the two halves must be two blank widths, give or take half a blank.
        EXPECT_NEAR(w2->xMin - w->xMax, 2 * blank, 0.5 * blank) << h.first << h.second;
    }
    // Titles centred in their boxes.
    const PdfWord* t1 = findWord(words, 1, QStringLiteral("考勤异常统计"));
    const PdfWord* t2 = findWord(words, 2, QStringLiteral("出勤天数统计"));
    ASSERT_TRUE(t1 && t2);
    // A centre is the box's left plus half its width, e.g. 10 + 2.1 + 74.1 / 2 = 49.15 mm for the
    // second title.
    EXPECT_NEAR(mm((t1->xMin + t1->xMax) / 2), 10 + 0.0 + 76.5 / 2, 1.0);
    EXPECT_NEAR(mm((t2->xMin + t2->xMax) / 2), 10 + 2.1 + 74.1 / 2, 1.0);
    EXPECT_NEAR(mm(t1->yMin), 10 + 3.4, 1.0);
    // The second row's number, centred in its field box of its detail band.
    const PdfWord* n1 = findWord(words, 1, QStringLiteral("1002"));
    const PdfWord* n2 = findWord(words, 2, QStringLiteral("1002"));
    ASSERT_TRUE(n1 && n2);
    EXPECT_NEAR(mm((n1->xMin + n1->xMax) / 2), 10 + 32.3 + 10.3 / 2, 0.5);
    // 1002 is the second row, so its top is the first band's start plus one band plus 2.1 mm: 10 +
    // 22.0 + 8.7 + 2.1 = 42.8 mm.
    EXPECT_NEAR(mm(n1->yMin), 10 + 22.0 + 8.7 + 2.1, 1.0);
    EXPECT_NEAR(mm((n2->xMin + n2->xMax) / 2), 10 + 35.2 + 10.3 / 2, 0.5);
    EXPECT_NEAR(mm(n2->yMin), 10 + 22.8 + 8.5 + 2.1, 1.0);
}

// An empty data set prints the title band and one detail band with its rule;
// each row adds a band with its rule under it.
TEST(ReportPdf, RulesUnderTitleHeadingsAndEveryDetailBand)
{
    for (int rows : {0, 1, 3}) {
        Reports r([&](Database& db) { insertPeople(db, rows); });
        const QString pdf = r.write("anomaly.pdf", {r.anomaly.get()});
        const QString name = QStringLiteral("report-anomaly-%1rows").arg(rows);
        const QStringList pages = keepPagesAsPng(pdf, name, 200);
        ASSERT_EQ(pages.size(), 1);
        std::vector<double> expected{10 + 12.7, 10 + 21.4};
        // Worked for 3 rows: after the title and heading rules at 22.7 and 31.4 mm come 39.4, 48.1
        // and 56.8 mm. With 0 rows the single empty band still gets its rule at 39.4.
        for (int b = 0; b < std::max(rows, 1); ++b) expected.push_back(10 + 22.0 + b * 8.7 + 7.4);
        const std::vector<double> found = ruleTops(pages[0], 200);
        ASSERT_EQ(found.size(), expected.size()) << "rows " << rows;
        for (size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], 0.3) << "rows " << rows << " rule " << i;
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("考勤异常统计")));
        // Names start with 员0 for any count below 100, so this tells whether any row was printed.
        EXPECT_EQ(text.contains(QStringLiteral("员0")), rows > 0);
    }
}

TEST(ReportPdf, LongTextsWrapInsideTheirFixedBoxes)
{
    Reports r([](Database& db) {
        insertAnalysed(db, {{"一二三四五六七八九十", "AB CD EF GH IJ KL", "77", "2010-11-01 08:05:00", "迟到", 4, "2010/11/1"}});
    });
    const QString pdf = r.write("wrap.pdf", {r.anomaly.get()});
    keepPagesAsPng(pdf, QStringLiteral("report-wrap"), 200);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("一二三")));
    // Text wrapped below the box's height does not appear in the extracted text.
    EXPECT_FALSE(text.contains(QStringLiteral("十"))); // wrapped below the box
    EXPECT_TRUE(text.contains(QStringLiteral("AB")));
    EXPECT_FALSE(text.contains(QStringLiteral("KL")));
    // Every word of the wrapped name must stay between the box's left and right edges and above
    // its bottom.
    for (const PdfWord& w : pdfWords(pdf)) {
        if (w.text.startsWith(QStringLiteral("一"))) {
            EXPECT_GE(mm(w.xMin), 10 + 1.1 - 0.1);
            EXPECT_LE(mm(w.xMax), 10 + 1.1 + 14.0 + 0.1);
            EXPECT_LE(mm(w.yMax), 10 + 22.0 + 2.1 + 4.5 + 0.6);
        }
    }
}

TEST(ReportPdf, AFailedExportLeavesTheOldFileWhole)
{
    Reports r([](Database& db) { insertPeople(db, 2); });
    EXPECT_THROW(r.write("no/such/dir/x.pdf", {r.anomaly.get()}), CommandRefused);
    const QString path = r.both("kept.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Closing the statistics makes the second form fail during the write that follows.
    r.stats->close(); // the second report's data is gone
    EXPECT_THROW(writeReportsPdf(path, {r.anomaly.get(), r.attendance.get()}), CommandRefused);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Every writer counts its pages or rows up to its total and, stopped at its
// second question, throws WorkStopped and leaves no file, whole or half.
TEST(ReportPdf, EveryWriterCountsItsStepsAndAStopLeavesNoFile)
{
    Reports r([](Database& db) {
        insertPeople(db, 700);
        // Putting every record on one November day gives the month sheet all 700 rows.
        db.exec(QStringLiteral("update kqk set nyr = '2010-11-01'")); // as the month sheet reads dates here
    });
    const MonthSheet sheet = MonthSheet::compute(r.session->db(), 2010, 11);
    ASSERT_EQ(sheet.rows().size(), 700u);
    const std::vector<XlsxSheet> sheets = statisticsSheets(r.stats->anomalyTotals(), r.stats->attendanceDays());
    struct Writer {
        const char* name;
        std::function<void(const QString&, const WorkCheck&)> write;
    };
    const std::vector<Writer> writers{
        {"sheet.pdf", [&](const QString& p, const WorkCheck& c) { MonthSheetReport::writePdf(p, sheet, QDate(2010, 12, 1), c); }},
        {"sheet.xlsx", [&](const QString& p, const WorkCheck& c) { exportMonthSheetXlsx(p, sheet, c); }},
        {"reports.pdf", [&](const QString& p, const WorkCheck& c) { writeReportsPdf(p, {r.anomaly.get(), r.attendance.get()}, c); }},
        {"stats.xlsx", [&](const QString& p, const WorkCheck& c) { exportXlsx(p, sheets, c); }},
    };
    QStringList written;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const QString path = r.tmp.tmp.filePath(QString::fromLatin1(w.name));
        std::vector<std::pair<qint64, qint64>> heard;
        // No stop check is given here, only the progress callback, so the write must run to the
        // end.
        w.write(path, WorkCheck({}, [&](qint64 done, qint64 total) { heard.emplace_back(done, total); }));
        EXPECT_TRUE(QFile::exists(path));
        ASSERT_GE(heard.size(), 2u);
        // Each report must strictly raise the done count while keeping the same total.
        for (size_t i = 1; i < heard.size(); ++i) {
            EXPECT_LT(heard[i - 1].first, heard[i].first);
            EXPECT_EQ(heard[i].second, heard[0].second);
        }
        EXPECT_LE(heard.back().first, heard.back().second);

        const QString stopped = r.tmp.tmp.filePath(QStringLiteral("stopped-") + QString::fromLatin1(w.name));
        int asked = 0;
        // The stop check answers yes on its second call; the writer must ask exactly twice and
        // then throw.
        EXPECT_THROW(w.write(stopped, WorkCheck([&] { return ++asked == 2; })), WorkStopped);
        EXPECT_EQ(asked, 2);
        written << QString::fromLatin1(w.name);
        QStringList left;
        // Hidden files are listed too, so a leftover temporary file is caught; only the database's
        // kq.mdb files and finished outputs may remain.
        for (const QString& f : QDir(r.tmp.dir()).entryList(QDir::Files | QDir::Hidden))
            if (!f.startsWith(QStringLiteral("kq.mdb")) && !written.contains(f)) left << f;
        EXPECT_EQ(left, QStringList());
    }
}

} // namespace
