/*
 * Drives the main window over a small fixture database through Qt Test, checking what the window
 * shows and does after each click. Each test gets a fresh WindowFixture from init, opens a Session
 * on its path, builds a MainWindow on that session and shows it. It then works toolbar buttons,
 * grid titles, the employee menu and the first-use page, and checks captions, sort specs, the
 * selection, progress panels, status bar texts and the messages Dialogs records. Tests that
 * analyse set the C locale on DateTexts before building the session and put the system locale back
 * at their end.
 */
#include "analysis/analysisengine.h"
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "app/firstusepage.h"
#include "session/session.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "lookchecks.h"
#include "windowfixture.h"
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QHeaderView>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so each test starts from the same three punches: two of employee 213
    // and one of 214, all on one day.
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        auto db = m_fixture->open();
        db->exec(QStringLiteral(
            "insert into kqk (bm,xm,ygbh,dksj,nyr) values "
            "('行政部','张三','213','2010-11-01 07:52:11','2010/11/1'),('行政部','张三','213','2010-11-01 17:41:00','2010/11/1'),"
            "('导医组','李四','214','2010-11-01 08:01:00','2010/11/1')"));
    }

    void showsToolbarListsAndSortsOnTheSharedToggle()
    {
        Session session(m_fixture->path());
        MainWindow w(session);
        // Fills w.windows(), so that showShiftSettings below has a window to show.
        createSecondaryWindows(w.windows(), session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QStringList captions{"导入数据", "分析数据", "刷新", "班次设置", "生成报表", "移出数据", "补卡", "查询", "说明"};
        // Buttons are numbered from 1, so button n carries captions[n - 1].
        for (int n = 1; n <= 9; ++n) QCOMPARE(w.toolbarButton(n)->text(), captions[n - 1]);
        QCOMPARE(w.toolbarButton(1)->toolTip(), QStringLiteral("从电子表格导入打卡信息"));
        // The buttons' captions whole and apart; the tenth stands right after "生成报表".
        QList<QWidget*> buttons;
        for (int n = 1; n <= 10; ++n) buttons << w.toolbarButton(n);
        // overlapping and clippedText return an empty string when all is well; otherwise their
        // text doubles as the failure message.
        QVERIFY2(LookChecks::overlapping(buttons).isEmpty(), qPrintable(LookChecks::overlapping(buttons)));
        QVERIFY2(LookChecks::clippedText(&w).isEmpty(), qPrintable(LookChecks::clippedText(&w)));
        QCOMPARE(w.toolbarButton(10)->text(), QStringLiteral("考勤月报"));
        QCOMPARE(w.toolbarButton(10)->toolTip(), QStringLiteral("按月查看每人每天的考勤"));
        // Checked by x position: button 10 stands to the right of button 5 and to the left of
        // button 6.
        QVERIFY(w.toolbarButton(5)->x() < w.toolbarButton(10)->x() && w.toolbarButton(10)->x() < w.toolbarButton(6)->x());
        // Two rows, because the init rows hold two distinct employees, 213 and 214.
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 2);
        QCOMPARE(w.punchGrid()->model()->rowCount(), session.punchList().recordCount());
        QVERIFY(session.punchList().recordCount() > 0);

        // First title click sorts descending, the next ascending; a click in the other grid flips.
        auto clickTitle = [](GridView* g, int col) { emit g->horizontalHeader()->sectionClicked(col); };
        clickTitle(w.punchGrid(), 3);
        QCOMPARE(session.punchList().sortSpec(), QStringLiteral("dksj DESC"));
        clickTitle(w.punchGrid(), 3);
        QCOMPARE(session.punchList().sortSpec(), QStringLiteral("dksj ASC"));
        clickTitle(w.employeeGrid(), 1);
        QCOMPARE(session.employeeList().sortSpec(), QStringLiteral("xm DESC"));
        // The toggle is shared by both grids, so the order comes from every title click, not only
        // the punch grid's. Trace: DESC, then ASC, then the employee grid's click gives DESC, so
        // this click yields ASC rather than the DESC a fresh column would get.
        clickTitle(w.punchGrid(), 3);
        QCOMPARE(session.punchList().sortSpec(), QStringLiteral("dksj ASC"));

        // Choosing another employee in the grid reloads the punch list.
        w.employeeGrid()->setCurrentIndex(w.employeeGrid()->model()->index(1, 0));
        // After the move to row 1, the selection's employee number follows the employee list's
        // current record.
        QCOMPARE(session.selection().employeeNo, session.employeeList().text("ygbh"));
        WindowFixture::keepScreenshot(&w, QStringLiteral("main-window"));

        // Showing a secondary window twice keeps one window, brought to the front.
        w.showShiftSettings();
        w.showShiftSettings();
        // A second call must neither fail nor make a second window; the one in w.windows() stays
        // visible.
        QVERIFY(w.windows().shiftSettings->isVisible());
        QCOMPARE(w.windows().shiftSettings->windowTitle(), QStringLiteral("设置"));
    }

    void anUnreadableDatabaseIsReportedAndTheWindowStillOpens()
    {
        QFile f(m_fixture->filePath(QStringLiteral("bad.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 3000 copies of one letter carry no database structure, so opening bad.mdb fails.
        f.write(QByteArray(3000, 'z'));
        f.close();
        Session session(f.fileName());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Exactly one message after showing, from the failed open; the grid stays empty instead of
        // the window closing.
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().startsWith(QStringLiteral("无法打开数据库")));
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 0);
        w.refreshPunches(); // the refresh fails the same way, and the program goes on
        QCOMPARE(Dialogs::recordedMessages().size(), 2);
    }

    void analysisButtonRunsAndStops()
    {
        {
            // Shift A gets two slots, 8:00 and 17:30. Every nyr is rewritten in dash form, and 213
            // gets one more punch on the following day, so that day has one punch for two slots.
            auto db = m_fixture->open();
            db->exec(QStringLiteral("insert into dksjszk (bcm,dkc,dksj,bz,cz,cz1) values ('A','1/2','8:00',0,0,0),"
                                    "('A','2/2','17:30',0,0,0)"));
            db->exec(QStringLiteral("update kqk set nyr='2010-11-01'"));
            db->exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,nyr) values "
                                    "('行政部','张三','213','2010-11-02 07:58:00','2010-11-02')"));
        }
        DateTexts::setLocale(QLocale::c());
        Session session(m_fixture->path());
        MainWindow w(session);
        createSecondaryWindows(w.windows(), session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // row holds the index of the ygbh column. The loop moves the employee list to 213, so the
        // single-employee run below works on that employee's three punches.
        const int row = session.employeeList().fieldIndex("ygbh");
        for (int i = 0; i < session.employeeList().recordCount(); ++i)
            if (session.employeeList().valueAt(i, row).toText() == "213") session.employeeList().moveTo(i);
        QCOMPARE(session.selection().employeeNo, QStringLiteral("213"));

        // A stop click right after the start: the run, on its own thread, stops before its first day.
        w.toolbarButton(2)->click();
        // The second click comes before the run has done any day, so it acts as a stop.
        w.toolbarButton(2)->click();
        QTRY_VERIFY(!w.engine().isRunning());
        QCOMPARE(w.toolbarButton(2)->text(), QStringLiteral("开始分析"));
        QVERIFY(w.progressMemo()->isHidden());
        QVERIFY(w.employeeGrid()->isEnabled());
        // bz still empty: no punch was analysed before the stop.
        QCOMPARE(session.punchList().value("bz").toText(), QString());

        // This time no stop follows, so the run goes to its end.
        w.toolbarButton(2)->click();
        QTRY_VERIFY(!w.engine().isRunning());
        QCOMPARE(w.toolbarButton(2)->text(), QStringLiteral("开始分析"));
        QVERIFY(w.progressMemo()->isHidden());
        // The memo is hidden after the run, but its text is kept and ends with the finishing line.
        QVERIFY(w.progressMemo()->toPlainText().endsWith(QStringLiteral("完成分析！")));
        QCOMPARE(session.punchList().sortSpec(), QStringLiteral("dksj ASC"));
        QStringList words;
        for (session.punchList().first(); !session.punchList().eof(); session.punchList().next())
            words << session.punchList().text("bz");
        QCOMPARE(words, (QStringList{"正常", "正常", "???"})); // one punch of two slots on the second day: no shift
        WindowFixture::keepScreenshot(&w, QStringLiteral("main-window-analysed"));
        DateTexts::setLocale(QLocale::system());
    }

    void analyseAllFromTheEmployeeMenu()
    {
        {
            auto db = m_fixture->open();
            // Same shift as the single-employee test, but without the extra day, so both employees
            // have whole days.
            db->exec(QStringLiteral("insert into dksjszk (bcm,dkc,dksj,bz,cz,cz1) values ('A','1/2','8:00',0,0,0),"
                                    "('A','2/2','17:30',0,0,0)"));
            db->exec(QStringLiteral("update kqk set nyr='2010-11-01'"));
        }
        DateTexts::setLocale(QLocale::c());
        Session session(m_fixture->path());
        MainWindow w(session);
        createSecondaryWindows(w.windows(), session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAction* all = nullptr;
        for (QAction* a : w.employeeMenu()->actions())
            if (a->text() == QStringLiteral("分析全部人员")) all = a;
        // Fails the test here instead of crashing on a null action when the menu lacks the entry.
        QVERIFY(all);
        all->trigger();
        QTRY_VERIFY(!w.engine().isRunning());
        QVERIFY(w.allProgress()->isHidden());
        // The bar counts employees: 2 after a run over both.
        QCOMPARE(w.allProgress()->value(), 2);
        QCOMPARE(w.toolbarButton(2)->text(), QStringLiteral("开始分析"));
        QVERIFY(w.employeeGrid()->isEnabled());
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("已分析 2 人"));
        // Both employees are analysed: nothing is left at js 0.
        QCOMPARE(m_fixture->open()->scalar(QStringLiteral("select count(*) from kqk where js=0")).toInt(), 0);
        DateTexts::setLocale(QLocale::system());
    }

    // An empty database says what to do first, in place of the empty grid;
    // the first import takes it away.
    void anEmptyDatabaseShowsTheFirstSteps()
    {
        // A local fixture rather than m_fixture, whose init rows would already fill the grid; this
        // database has no punches.
        WindowFixture fresh;
        Session session(fresh.path());
        MainWindow w(session);
        createSecondaryWindows(w.windows(), session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FirstUsePage* page = w.firstUsePage();
        QVERIFY(page->isVisible());
        // The page takes the punch grid's place exactly, with the same geometry.
        QCOMPARE(page->geometry(), w.punchGrid()->geometry());
        QCOMPARE(page->shiftsButton()->text(), QStringLiteral("班次设置"));
        QCOMPARE(page->importButton()->text(), QStringLiteral("导入数据"));
        auto* where = page->findChild<QLabel*>(QStringLiteral("databaseLocation"));
        // The label shows where the database is, and its text ends with kq.mdb.
        QVERIFY(where && where->text().endsWith(QStringLiteral("kq.mdb")));
        QVERIFY2(LookChecks::clippedText(page).isEmpty(), qPrintable(LookChecks::clippedText(page)));
        QVERIFY2(LookChecks::overlapping({page->shiftsButton(), page->importButton(), where}).isEmpty(), "the page's parts overlap");
        WindowFixture::keepScreenshot(&w, QStringLiteral("first-use"));

        page->shiftsButton()->click();
        QVERIFY(w.windows().shiftSettings->isVisible());
        w.windows().shiftSettings->close();
        // queueFileName supplies the answer the next file dialog gives, so the import runs without
        // a user.
        Dialogs::queueFileName(QStringLiteral(TV_SOURCE_DIR "/samples/2010-11.csv"));
        page->importButton()->click();
        // The import runs as a job; waitForJob returns once it has ended, and only then are the
        // page and grid checked.
        w.waitForJob();
        QVERIFY(!page->isVisible());
        QVERIFY(w.employeeGrid()->model()->rowCount() > 0);
    }

    // The progress panel of a short import only flashes; the status bar keeps the word.
    void theStatusBarSaysHowTheImportEnded()
    {
        Session session(m_fixture->path());
        MainWindow w(session);
        createSecondaryWindows(w.windows(), session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.statusBar()->isVisible());
        // The status bar lies wholly below the punch grid, so a message never covers rows.
        QVERIFY(w.statusBar()->geometry().top() > w.punchGrid()->geometry().bottom());
        Dialogs::queueFileName(QStringLiteral(TV_SOURCE_DIR "/samples/2010-11.csv"));
        w.importData();
        w.waitForJob();
        // The counts belong to the sample file: 885 records read and no row skipped.
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("已导入 885 条记录（跳过 0 行）"));
    }

private:
    // Replaced by init before every test, so no test sees another's database changes.
    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
