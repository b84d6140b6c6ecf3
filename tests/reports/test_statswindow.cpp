/*
 * Drives the statistics window as the main window creates it. The fixture database holds three
 * analysed rows, and a Session and a MainWindow are built on it. The window is taken from the main
 * window's secondary windows. Tests cover the layout and grid columns, counts fixed at the first
 * showing and refreshed only after a close and a new showing, printing through a replaceable
 * printer source, and the PDF and workbook exports. Printing and exporting run beside the window,
 * so each click is followed by waitForExport() before files or recorded messages are checked.
 */
#include "pdftools.h"
#include "reportfixture.h"
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "reports/gui/statisticswindow.h"
#include "store/database.h"
#include "lookchecks.h"
#include "windowfixture.h"
#include <QFile>
#include <QHeaderView>
#include <QPrinterInfo>
#include <QtTest>

class TestStatsWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        auto db = m_fixture->open();
        insertAnalysed(*db, {
                                {"行政部", "张三", "213", "2010-11-01 08:10:00", "迟到", 7, "2010/11/1"},
                                {"行政部", "张三", "213", "2010-11-01 17:30:00", "正常", 1, "2010/11/1"},
                                {"导医组", "李四", "214", "2010-11-01 08:00:00", nullptr, 0, "2010/11/1"},
                            });
        m_session = std::make_unique<Session>(m_fixture->path());
        m_main = std::make_unique<MainWindow>(*m_session);
        createSecondaryWindows(m_main->windows(), *m_session);
        // qobject_cast yields null if the statistics entry is not a StatisticsWindow, and QVERIFY
        // then stops the test.
        m_window = qobject_cast<StatisticsWindow*>(m_main->windows().statistics);
        QVERIFY(m_window);
    }

    void cleanup()
    {
        // Teardown runs in the reverse order of creation, because the main window was constructed
        // on the session.
        m_main.reset();
        m_session.reset();
    }

    void showsBothGridsAsLaidOutAndReadOnly()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("统计"));
        QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!m_window->anomalyTotals().isOpen()); // nothing is counted before the first showing
        showWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCOMPARE(m_window->size(), QSize(581, 480));

        // One expected column: its grid, its index, its header caption as UTF-8 and its width in
        // pixels.
        struct Col {
            GridView* grid;
            int col;
            const char* title;
            int width;
        };
        const Col cols[] = {{m_window->anomalyGrid(), 0, "部门", 56}, {m_window->anomalyGrid(), 1, "姓名", 56},
                            {m_window->anomalyGrid(), 2, "员工编号", 56}, {m_window->anomalyGrid(), 3, "备注", 67},
                            {m_window->anomalyGrid(), 4, "累计", 56},   {m_window->attendanceGrid(), 0, "部门", 50},
                            {m_window->attendanceGrid(), 1, "姓名", 50},   {m_window->attendanceGrid(), 2, "员工编号", 50},
                            {m_window->attendanceGrid(), 3, "出勤天数", 52}};
        // Each column is checked for its caption, its width, centred text in row 0 and no editable
        // flag. Row 0 exists in both grids because of the rows inserted in init().
        for (const Col& c : cols) {
            QCOMPARE(c.grid->model()->headerData(c.col, Qt::Horizontal).toString(), QString::fromUtf8(c.title));
            QCOMPARE(c.grid->columnWidth(c.col), c.width);
            QCOMPARE(c.grid->model()->data(c.grid->model()->index(0, c.col), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                     Qt::AlignCenter);
            QVERIFY(!(c.grid->model()->flags(c.grid->model()->index(0, c.col)) & Qt::ItemIsEditable));
        }
        QCOMPARE(m_window->anomalyGrid()->model()->columnCount(), 5);
        QCOMPARE(m_window->attendanceGrid()->model()->columnCount(), 4);
        QCOMPARE(m_window->printButton()->text(), QStringLiteral("打印"));
        // The grids side by side inside the window; the buttons in a bar of their own under them, captions whole.
        const QList<QWidget*> parts{m_window->anomalyGrid(), m_window->attendanceGrid(), m_window->printButton(),
                                    m_window->exportPdfButton(), m_window->exportXlsxButton()};
        // The LookChecks helpers give an empty string when nothing overlaps or is clipped;
        // otherwise QVERIFY2 prints the text they return.
        QVERIFY2(LookChecks::overlapping(parts).isEmpty(), qPrintable(LookChecks::overlapping(parts)));
        QVERIFY2(LookChecks::clippedText(m_window).isEmpty(), qPrintable(LookChecks::clippedText(m_window)));
        // Both grids must fit inside the window's width. The print button's top-left corner,
        // mapped into window coordinates, must lie below the anomaly grid's bottom edge.
        QVERIFY(m_window->attendanceGrid()->geometry().right() < m_window->width());
        QVERIFY(m_window->printButton()->mapTo(m_window, QPoint(0, 0)).y() > m_window->anomalyGrid()->geometry().bottom());

        // One anomaly row (the null status is no anomaly), two attendance rows.
        QCOMPARE(m_window->anomalyGrid()->model()->rowCount(), 1);
        // The total 7 comes from 213's single late row. The normal row adds nothing.
        QCOMPARE(m_window->anomalyGrid()->model()->index(0, 4).data().toString(), QStringLiteral("7"));
        // There is one row per person, since 213's two records fall on the same date.
        QCOMPARE(m_window->attendanceGrid()->model()->rowCount(), 2);

        // Titles do not sort.
        emit m_window->attendanceGrid()->horizontalHeader()->sectionClicked(1);
        QCOMPARE(m_window->attendanceDays().sortSpec(), QString());
        QCOMPARE(m_session->sortToggle(), 1);
        WindowFixture::keepScreenshot(m_window, QStringLiteral("statistics-window"));
    }

    void keepsTheOldCountsUntilReopened()
    {
        showWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // This turns 214's null-status row into a late row with counter 9, which a recount would
        // add as a second anomaly row.
        m_session->execCommand(QStringLiteral("update kqk set bz='迟到', js=9 where ygbh='214'"));
        showWindow(m_window); // already shown: only comes to the front
        QCOMPARE(m_window->anomalyGrid()->model()->rowCount(), 1);
        // Closing the window closes both data sets, so the next showing counts afresh.
        m_window->close();
        QVERIFY(!m_window->anomalyTotals().isOpen());
        QVERIFY(!m_window->attendanceDays().isOpen());
        showWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The old late row and 214's new one. The first row holds 214's department and its total
        // of 9.
        QCOMPARE(m_window->anomalyGrid()->model()->rowCount(), 2);
        QCOMPARE(m_window->anomalyTotals().value(QStringLiteral("bm")).toText(), QStringLiteral("导医组"));
        QCOMPARE(m_window->anomalyTotals().value(QStringLiteral("Expr1004")).toInt(), 9);
    }

    void printingWithoutAPrinterSaysNothingWasPrinted()
    {
        showWindow(m_window);
        // The same message is expected twice. The first time the source yields no printer at all;
        // the second time it is the default printer on a machine that has none.
        const QStringList nothingPrinted(QStringLiteral("没有默认打印机，报表“考勤异常统计”、“出勤天数统计”未打印。"));
        // A source that returns a null pointer leaves the window with no printer.
        m_window->setPrinterSource([] { return std::unique_ptr<QPrinter>(); });
        m_window->printButton()->click();
        m_window->waitForExport();
        QCOMPARE(Dialogs::recordedMessages(), nothingPrinted);
        // The second half only means something where no default printer exists, so it is skipped
        // otherwise.
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a default printer");
        // Recorded messages build up across clicks, so they are cleared before the second click is
        // compared.
        Dialogs::clearRecorded();
        m_window->setPrinterSource(defaultPrinter);
        m_window->printButton()->click();
        m_window->waitForExport();
        QCOMPARE(Dialogs::recordedMessages(), nothingPrinted);
    }

    // Each report is a job of its own, the anomaly report first; a printer
    // failing on the second job names what did and did not print.
    void printsBothReportsAsTwoJobsAndReportsAFailingPrinter()
    {
        showWindow(m_window);
        QStringList outputs;
        // The source is called once per job, and each call appends the next name, job1.pdf and
        // then job2.pdf. The size of outputs therefore counts the jobs and keeps them in order.
        m_window->setPrinterSource([&] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            outputs << m_fixture->filePath(QStringLiteral("job%1.pdf").arg(outputs.size() + 1));
            p->setOutputFileName(outputs.last());
            return p;
        });
        m_window->printButton()->click();
        m_window->waitForExport();
        QCOMPARE(Dialogs::recordedMessages(), QStringList());
        QCOMPARE(outputs.size(), 2);
        QVERIFY(pdfText(outputs[0]).contains(QStringLiteral("考勤异常统计")));
        QVERIFY(pdfText(outputs[1]).contains(QStringLiteral("出勤天数统计")));
        // The single anomaly row fits on one page.
        QCOMPARE(pdfPages(outputs[0]), 1);

        int jobs = 0;
        // The first job writes ok.pdf. The second points into a directory that does not exist, so
        // only the second job fails.
        m_window->setPrinterSource([&] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(++jobs == 1 ? m_fixture->filePath(QStringLiteral("ok.pdf"))
                                             : m_fixture->filePath(QStringLiteral("no/such/dir/x.pdf")));
            return p;
        });
        m_window->printButton()->click();
        m_window->waitForExport();
        // A single message reports both outcomes: the report that was not printed and the one that
        // was sent.
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        const QString msg = Dialogs::recordedMessages().first();
        QVERIFY2(msg.contains(QStringLiteral("报表“出勤天数统计”未打印")), qPrintable(msg));
        QVERIFY2(msg.contains(QStringLiteral("已送往打印机：“考勤异常统计”")), qPrintable(msg));
    }

    void exportsBothReportsToAPdfAndBothTablesToAWorkbook()
    {
        showWindow(m_window);
        // No file name is queued, so the file dialog comes back empty.
        m_window->exportPdfButton()->click(); // cancelled: nothing written, nothing said
        QCOMPARE(Dialogs::recordedMessages(), QStringList());
        // The name is queued without an extension, and the export adds .pdf, as the path checked
        // below shows.
        Dialogs::queueFileName(m_fixture->filePath(QStringLiteral("统计")));
        m_window->exportPdfButton()->click();
        QVERIFY(m_window->isExporting() && !m_window->exportXlsxButton()->isEnabled()); // written beside the window
        m_window->waitForExport();
        const QString pdf = m_fixture->filePath(QStringLiteral("统计.pdf"));
        QVERIFY(QFile::exists(pdf));
        // Two pages, one per report, with the anomaly report's title ahead of the attendance one
        // in the text.
        QCOMPARE(pdfPages(pdf), 2);
        const QString text = pdfText(pdf);
        QVERIFY(text.indexOf(QStringLiteral("考勤异常统计")) < text.indexOf(QStringLiteral("出勤天数统计")));
        keepPagesAsPng(pdf, QStringLiteral("statistics-window-export"));

        Dialogs::queueFileName(m_fixture->filePath(QStringLiteral("统计.xlsx")));
        m_window->exportXlsxButton()->click();
        m_window->waitForExport();
        QVERIFY(QFile::exists(m_fixture->filePath(QStringLiteral("统计.xlsx"))));
        // Two messages in all: one from the PDF export and then the workbook's. The cancelled
        // click added none.
        QCOMPARE(Dialogs::recordedMessages().size(), 2);
        QVERIFY(Dialogs::recordedMessages().last().startsWith(QStringLiteral("已导出Excel")));
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_main;
    StatisticsWindow* m_window = nullptr;
};

// QTEST_MAIN provides main(). It creates the application object and runs each private slot as a
// test, with init() before it and cleanup() after it.
QTEST_MAIN(TestStatsWindow)
#include "test_statswindow.moc"
