/*
 * Qt Test cases for the archive query window and its printing, each on a fresh WindowFixture
 * database seeded with four kqkend records. They check the criteria bar and its layout, the dates
 * reset on each showing, and refreshes with patterns. They also check title clicks that toggle the
 * sort, closing that closes the query, printed PDFs read back with pdftotext, the refusal without
 * a default printer, and the main window's move-out of kqk rows followed by a query that finds
 * them. Dialogs records its messages and takes queued answers, so the tests count and read them.
 */
#include "screenshots.h"
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "archive/gui/archiveprint.h"
#include "archive/gui/archivequerywindow.h"
#include "store/database.h"
#include "lookchecks.h"
#include "windowfixture.h"
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

class TestArchiveQueryWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: a new fixture, its database opened, and four archived records added,
    // one of them at midnight of 2010-11-03.
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        auto db = m_fixture->open();
        db->exec(QStringLiteral(
            "insert into kqkend (id,bm,xm,ygbh,dksj,bz,js,nyr) values "
            "(1,'行政部','张三','213','2010-11-01 07:52:11','正常',1,'2010/11/1'),"
            "(2,'行政部','张三','213','2010-11-01 17:41:00','早退',19,'2010/11/1'),"
            "(3,'导医组','李四','214','2010-11-02 08:01:00','正常',1,'2010/11/2'),"
            "(4,'导医组','李四','214','2010-11-03 00:00:00','未打卡',1,'2010/11/3')"));
    }

    void showsTheBarResetsTheDatesAndSortsTheResult()
    {
        Session session(m_fixture->path());
        ArchiveQueryWindow w(session);
        QCOMPARE(w.windowTitle(), QStringLiteral("考勤查询"));
        w.startDateEdit()->setDate(QDate(2001, 1, 1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Showing replaced the 2001 date set beforehand with 30 days before today, and set the end
        // date to today.
        QCOMPARE(w.startDateEdit()->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(w.endDateEdit()->date(), QDate::currentDate());
        QVERIFY(w.startDateEdit()->calendarPopup());
        QCOMPARE(w.startDateEdit()->toolTip(), QStringLiteral("起始日期"));
        QCOMPARE(w.endDateEdit()->toolTip(), QStringLiteral("结束日期"));
        QCOMPARE(w.namePatternEdit()->text(), QStringLiteral("%"));
        QCOMPARE(w.namePatternEdit()->toolTip(), QStringLiteral("姓名"));
        QCOMPARE(w.numberPatternEdit()->toolTip(), QStringLiteral("员工编号"));
        QCOMPARE(w.refreshButton()->text(), QStringLiteral("刷新"));
        QCOMPARE(w.printButton()->text(), QStringLiteral("打印"));
        // Every criterion whole and apart from the others, in the designed order.
        const QList<QWidget*> row{w.startDateEdit(), w.endDateEdit(), w.namePatternEdit(), w.numberPatternEdit(),
                                  w.refreshButton(), w.printButton()};
        // LookChecks returns an empty text when nothing overlaps or is clipped, and otherwise a
        // description that QVERIFY2 prints.
        QVERIFY2(LookChecks::overlapping(row).isEmpty(), qPrintable(LookChecks::overlapping(row)));
        QVERIFY2(LookChecks::clippedText(&w).isEmpty(), qPrintable(LookChecks::clippedText(&w)));
        QVERIFY(w.namePatternEdit()->x() < w.numberPatternEdit()->x());
        QCOMPARE(w.resultGrid()->model()->rowCount(), 0);
        QCOMPARE(w.resultGrid()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("打卡时间"));

        // A title click before the first refresh: the toggle flips, then the closed result is reported.
        auto clickTitle = [&](int col) { emit w.resultGrid()->horizontalHeader()->sectionClicked(col); };
        clickTitle(3);
        QCOMPARE(session.sortToggle(), -1);
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().contains(QStringLiteral("已关闭的数据集")));

        w.startDateEdit()->setDate(QDate(2010, 11, 1));
        w.endDateEdit()->setDate(QDate(2010, 11, 30));
        // The blanks stay in the edit but are ignored by the query, and two of the four records
        // match.
        w.namePatternEdit()->setText(QStringLiteral(" 张% "));
        w.refreshButton()->click();
        QCOMPARE(w.resultGrid()->model()->rowCount(), 2);
        w.namePatternEdit()->setText(QStringLiteral("%"));
        w.refreshButton()->click();
        QCOMPARE(w.resultGrid()->model()->rowCount(), 4);
        w.startDateEdit()->setDate(QDate(2010, 11, 3));
        w.refreshButton()->click();
        QCOMPARE(w.resultGrid()->model()->rowCount(), 0); // midnight of the start date is never found
        w.startDateEdit()->setDate(QDate(2010, 11, 1));
        w.refreshButton()->click();
        // After a refresh, the first click on column 3 sorts dksj ascending and the second sorts
        // it descending.
        clickTitle(3);
        QCOMPARE(w.query().dataSet().sortSpec(), QStringLiteral("dksj ASC"));
        clickTitle(3);
        QCOMPARE(w.query().dataSet().sortSpec(), QStringLiteral("dksj DESC"));
        // Descending puts the 2010-11-03 midnight record first. The message count is still one, so
        // none of the refreshes or clicks since then raised a message.
        QCOMPARE(w.resultGrid()->model()->index(0, 1).data().toString(), QStringLiteral("李四"));
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        WindowFixture::keepScreenshot(&w, QStringLiteral("archive-query"));

        // Closing closes the query; the next showing starts empty with fresh dates, patterns kept.
        w.numberPatternEdit()->setText(QStringLiteral("21%"));
        w.close();
        QVERIFY(!w.query().dataSet().isOpen());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.resultGrid()->model()->rowCount(), 0);
        QCOMPARE(w.startDateEdit()->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(w.numberPatternEdit()->text(), QStringLiteral("21%"));

        // Shown again while visible: nothing is reset.
        w.startDateEdit()->setDate(QDate(2010, 11, 1));
        showWindow(&w);
        QCOMPARE(w.startDateEdit()->date(), QDate(2010, 11, 1));
    }

    void printsWithoutADefaultPrinterAreRefused()
    {
        // Runs only where no default printer exists; print() then records one message instead of
        // printing.
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a default printer");
        Session session(m_fixture->path());
        ArchiveQueryWindow w(session);
        w.print();
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().contains(QStringLiteral("没有默认打印机")));
    }

    void thePrintedResultHasTitleHeadingsAndEveryRowInOrder()
    {
        auto db = m_fixture->open();
        // Fifty more records on 2010-11-05, a minute apart from 08:00 and named with two-digit
        // numbers 00 to 49, push the printout past one page.
        for (int i = 0; i < 50; ++i)
            db->exec(QStringLiteral("insert into kqkend (id,bm,xm,ygbh,dksj,bz,js) values (:id,'财务部',:xm,'300',:t,'正常',1)"),
                     {{":id", 100 + i}, {":xm", QStringLiteral("员工%1").arg(i, 2, 10, QLatin1Char('0'))},
                      {":t", DateTime::fromParts(2010, 11, 5, 8).addMinutes(i)}});
        // The test's own database handle is released before the session opens the same file.
        db.reset();
        Session session(m_fixture->path());
        ArchiveQueryWindow w(session);
        w.show();
        w.startDateEdit()->setDate(QDate(2010, 11, 1));
        w.endDateEdit()->setDate(QDate(2010, 11, 30));
        w.refreshButton()->click();
        session.titleSort(w.query().dataSet(), QStringLiteral("xm")); // descending: the shown order is printed

        const QString pdf = m_fixture->filePath(QStringLiteral("query.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            // The writer is destroyed at the end of the block, which finishes the PDF before
            // pdftotext reads it.
            ArchivePrint::paint(writer, w.query().dataSet());
        }
        // "打印" paints beside the window: the result asked again, in the shown order.
        const QString printed = m_fixture->filePath(QStringLiteral("printed.pdf"));
        // The printer factory is replaced, so "打印" writes a PDF file instead of reaching a
        // printer.
        w.setPrinterSource([printed] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(printed);
            return p;
        });
        w.printButton()->click();
        // Printing continues after the click returns. While it lasts, the refresh button is
        // disabled; waitForPrint returns once it has finished.
        QVERIFY(w.isPrinting() && !w.refreshButton()->isEnabled());
        w.waitForPrint();
        QVERIFY(w.refreshButton()->isEnabled());
        QProcess printedText;
        printedText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), printed, QStringLiteral("-")});
        QVERIFY(printedText.waitForFinished(30000));
        const QString printedOut = QString::fromUtf8(printedText.readAllStandardOutput());
        // pdftotext separates pages with form feeds, so two parts mean two pages for the 54
        // records in range.
        QCOMPARE(printedOut.split(u'\f', Qt::SkipEmptyParts).size(), 2);
        // Sorted by xm descending, "员工49" prints before "员工00".
        QVERIFY(printedOut.indexOf(QStringLiteral("员工49")) < printedOut.indexOf(QStringLiteral("员工00")));

        const QString kept = screenshotDir() + QStringLiteral("/archive-query-print.pdf");
        QFile::remove(kept);
        QFile::copy(pdf, kept);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        const QStringList pages = out.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("考勤查询")));
        QVERIFY(pages[0].contains(QStringLiteral("打卡时间")));
        QVERIFY(!pages[1].contains(QStringLiteral("打卡时间"))); // headings on the first page only
        QVERIFY(out.indexOf(QStringLiteral("员工49")) < out.indexOf(QStringLiteral("员工00")));
        QVERIFY(out.contains(QStringLiteral("张三")));
        QVERIFY(out.contains(QStringLiteral("早退")));
        // "员工" appears exactly fifty times, once for each generated record.
        QCOMPARE(out.count(QStringLiteral("员工")), 50);
    }

    void theMainWindowsMoveOutEmptiesTheListsAndTheQueryFindsTheRecords()
    {
        {
            auto db = m_fixture->open();
            // Two identical kqk rows for employee 300, so the employee grid lists one employee.
            db->exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,nyr) values "
                                    "('后勤部','赵六','300','2010-11-08 08:00:00','2010/11/8'),"
                                    "('后勤部','赵六','300','2010-11-08 08:00:00','2010/11/8')"));
        }
        Session session(m_fixture->path());
        MainWindow main(session);
        createSecondaryWindows(main.windows(), session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.employeeGrid()->model()->rowCount(), 1);
        // Asked first: No leaves the records and the lists where they were.
        Dialogs::clearRecorded();
        Dialogs::queueConfirm(false);
        main.moveOutData();
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        const QString question = Dialogs::recordedMessages().first();
        // The question names the 2 rows and the fixture's backup folder.
        QVERIFY2(question.contains(QStringLiteral(" 2 条")) && question.contains(m_fixture->filePath(QStringLiteral("backup"))),
                 qPrintable(question));
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 2);
        QCOMPARE(main.employeeGrid()->model()->rowCount(), 1);

        Dialogs::clearRecorded();
        Dialogs::queueConfirm(true);
        main.moveOutData();
        // The move-out runs as a job that keeps the session busy; waitForJob returns after it
        // ends.
        QVERIFY(main.jobRunning() && session.isBusy());
        main.waitForJob();
        QCOMPARE(Dialogs::recordedMessages().size(), 2);
        const QString said = Dialogs::recordedMessages().last();
        // Both identical rows leave kqk while only one record is added to the archive, and both
        // grids end empty.
        QVERIFY2(said.contains(QStringLiteral("已移出 2 条")) && said.contains(QStringLiteral("增加 1 条")),
                 qPrintable(said));
        QCOMPARE(main.punchGrid()->model()->rowCount(), 0);
        QCOMPARE(main.employeeGrid()->model()->rowCount(), 0);
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 0);

        main.showArchiveQuery();
        auto* queryWindow = qobject_cast<ArchiveQueryWindow*>(main.windows().archiveQuery);
        QVERIFY(queryWindow && queryWindow->isVisible());
        queryWindow->startDateEdit()->setDate(QDate(2010, 11, 8));
        queryWindow->endDateEdit()->setDate(QDate(2010, 11, 8));
        queryWindow->namePatternEdit()->setText(QStringLiteral("赵六"));
        queryWindow->numberPatternEdit()->setText(QStringLiteral("%"));
        queryWindow->refresh();
        // The query window finds the moved record by its date and xm.
        QCOMPARE(queryWindow->resultGrid()->model()->rowCount(), 1);
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(TestArchiveQueryWindow)
#include "test_archivequerywindow.moc"
