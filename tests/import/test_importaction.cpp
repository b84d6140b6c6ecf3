/*
 * Exercises the main window's import command end to end. A queued file name answers the file
 * dialog, ImportPreviewDialog::setScript drives the preview in place of a user, and Dialogs
 * records every message shown. init() gives each test a fresh fixture whose kqk holds two punches
 * of two employees, so the counts below are those two plus whatever each import adds. A click on
 * toolbar button 1 opens the file dialog and then the preview. An accepted preview starts a job
 * that waitForJob waits out, while a refusal or a cancel starts nothing. Tests clear their scripts
 * with setScript({}) once done, so that later previews run unscripted.
 */
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "bench/biff8writer.h"
#include "store/backup.h"
#include "store/database.h"
#include "import/gui/importpreviewdialog.h"
#include "windowfixture.h"
#include <QCheckBox>
#include <QDir>
#include <QProgressBar>
#include <QLabel>
#include <QStatusBar>
#include <QComboBox>
#include <QPushButton>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

class TestImportAction : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new fixture replaces the previous one before every test, so no test sees another's
        // database.
        m_fixture = std::make_unique<WindowFixture>();
        auto db = m_fixture->open();
        // Two employees of one department with one punch each; the cancel tests check that the
        // employee grid keeps exactly these two rows.
        db->exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,nyr) values "
                                "('行政部','甲','1','2010-10-01 08:00:00','x'),('行政部','乙','2','2010-10-01 08:00:00','x')"));
    }

    void importsTheChosenFileAndShowsItsEmployees()
    {
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // TV_SOURCE_DIR is pasted in by the preprocessor, so the path points into the source
        // tree's test data.
        Dialogs::queueFileName(QStringLiteral(TV_SOURCE_DIR "/tests/data/2010-11.xls"));
        w.toolbarButton(1)->click();
        w.waitForJob();
        QVERIFY(Dialogs::recordedMessages().isEmpty());
        // The 2 seeded rows plus the 9 read from the workbook.
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 11);
        // After the job the employee grid is refreshed, with its current row back on the first
        // employee.
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 6);
        QCOMPARE(w.employeeGrid()->currentIndex().row(), 0);
        // The memo is hidden once the job ends, but it keeps the whole log, which ends with the
        // step that finishes the tidy-up.
        QVERIFY(!w.progressMemo()->isVisible());
        QVERIFY(w.progressMemo()->toPlainText().contains(QStringLiteral("数据整理完成！")));
        WindowFixture::keepScreenshot(&w, QStringLiteral("import-done"));
    }

    void cancelKeepsTheListsAndAFaultIsShown()
    {
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        session.employeeList().moveTo(1);
        w.toolbarButton(1)->click(); // nothing queued: the dialog is cancelled
        // A cancelled file dialog leaves the employee list open on the row it was on and writes
        // nothing to the memo.
        QVERIFY(session.employeeList().isOpen());
        QCOMPARE(session.employeeList().currentRow(), 1);
        QVERIFY(w.progressMemo()->toPlainText().isEmpty());

        Dialogs::queueFileName(QStringLiteral(TV_SOURCE_DIR "/tests/data/missing-column.xls"));
        w.toolbarButton(1)->click();
        QVERIFY(!w.jobRunning()); // refused by the preview: nothing started
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        // A single message is shown, naming the refused file, and kqk and the grid keep the two
        // seeded rows.
        QVERIFY(Dialogs::recordedMessages().first().contains(QStringLiteral("missing-column")));
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 2);
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 2);
        WindowFixture::keepScreenshot(&w, QStringLiteral("import-refused"));
    }

    // A workbook of several sheets, none named like the file: the window lists
    // them with their row counts; Cancel imports nothing, a choice imports it.
    void asksWhichSheetOfSeveral()
    {
        using B = Biff8Writer;
        const QString book = m_fixture->filePath(QStringLiteral("11月考勤.xls"));
        const B::Row titles{B::text(QStringLiteral("部门")), B::text(QStringLiteral("姓名")), B::text(QStringLiteral("登记号码")),
                            B::text(QStringLiteral("日期时间"))};
        // Two sheets of punches: which one is for the user to say.
        B::write(book, {{QStringLiteral("十月"), {titles, {B::text(QStringLiteral("办公室")), B::text(QStringLiteral("张三")),
                                                         B::text(QStringLiteral("213")), B::dateTime(DateTime::fromParts(2010, 10, 4, 8, 1))}}},
                        {QStringLiteral("打卡"),
                         {{B::text(QStringLiteral("部门")), B::text(QStringLiteral("姓名")), B::text(QStringLiteral("登记号码")),
                           B::text(QStringLiteral("日期时间"))},
                          {B::text(QStringLiteral("办公室")), B::text(QStringLiteral("张三")), B::text(QStringLiteral("213")),
                           B::dateTime(DateTime::fromParts(2010, 11, 4, 8, 1))}}}});
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The preview offers both sheets, the first preselected; 取消 imports nothing.
        QStringList offered;
        // The script runs while the preview is open: it collects the sheet box's entries, each a
        // sheet with its row count, and then cancels.
        ImportPreviewDialog::setScript([&](ImportPreviewDialog& d) {
            for (int k = 0; k < d.sheetBox()->count(); ++k) offered << d.sheetBox()->itemText(k);
            d.reject();
        });
        Dialogs::queueFileName(book);
        w.toolbarButton(1)->click();
        // Both sheets are offered, in workbook order.
        QCOMPARE(offered, (QStringList{QStringLiteral("十月（2 行）"), QStringLiteral("打卡（2 行）")}));
        QVERIFY(!w.jobRunning());
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 2);
        QVERIFY(session.employeeList().isOpen());
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 2);
        QVERIFY(!w.progressMemo()->isVisible());

        // Choosing a sheet starts a recount; waitForCount waits for it, so the checks that follow
        // see the preview of the chosen sheet.
        ImportPreviewDialog::setScript([&](ImportPreviewDialog& d) {
            d.chooseSheet(QStringLiteral("打卡"));
            d.waitForCount();
            QCOMPARE(d.preview()->sheetName, QStringLiteral("打卡"));
            QCOMPARE(d.sheetBox()->count(), 2); // still offered
            QCOMPARE(d.sheetBox()->currentData().toString(), QStringLiteral("打卡"));
            QVERIFY(!d.sheetBox()->isHidden());
            d.accept();
        });
        Dialogs::queueFileName(book);
        w.toolbarButton(1)->click();
        w.waitForJob();
        ImportPreviewDialog::setScript({});
        QVERIFY(Dialogs::recordedMessages().isEmpty());
        // Only the chosen sheet's punch goes in; the one on the other sheet does not.
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk where ygbh='213' and dksj='2010-11-04 08:01:00'")).toInt(), 1);
        // The new number 213 adds a third employee to the two seeded ones.
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 3);
        QVERIFY(w.progressMemo()->toPlainText().endsWith(QStringLiteral("数据整理完成！")));
        WindowFixture::keepScreenshot(&w, QStringLiteral("import-chosen-sheet"));
    }

    // A long file says how far it has come while the memo still shows the
    // steps; the count goes when the next step is written.
    void showsHowManyRecordsItHasReadWhileReading()
    {
        using B = Biff8Writer;
        std::vector<B::Row> rows{{B::text(QStringLiteral("部门")), B::text(QStringLiteral("姓名")),
                                  B::text(QStringLiteral("登记号码")), B::text(QStringLiteral("日期时间"))}};
        // This writes 45000 punches one minute apart, starting at 06:00 on 1 November, for numbers
        // 1000 to 1899 in turn. The expected counts appear every 20000 records, so this yields the
        // lines for 20000 and 40000, and 45000 stays short of the next.
        for (int i = 0; i < 45000; ++i)
            rows.push_back({B::text(QStringLiteral("生产部")), B::text(QStringLiteral("工人")), B::number(1000 + i % 900),
                            B::dateTime(DateTime::fromParts(2010, 11, 1, 6).addSeconds(60 * i))});
        const QString book = m_fixture->filePath(QStringLiteral("big.xls"));
        B::write(book, QStringLiteral("big"), rows);
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList seen;
        // Each change of the memo looks at its last line only, so a progress count is caught while
        // it is the newest line, before the next step replaces it.
        QMetaObject::Connection watch = connect(w.progressMemo(), &QPlainTextEdit::textChanged, [&] {
            const QString last = w.progressMemo()->toPlainText().section(u'\n', -1);
            if (last.startsWith(QStringLiteral("已读取"))) {
                seen << last;
                // The screenshot is taken at the second count, while the import is still under
                // way.
                if (seen.size() == 2) WindowFixture::keepScreenshot(&w, QStringLiteral("import-progress"));
            }
        });
        Dialogs::queueFileName(book);
        w.toolbarButton(1)->click();
        w.waitForJob();
        // Disconnected before the locals that the lambda captures by reference go out of scope.
        disconnect(watch);
        QCOMPARE(seen, (QStringList{QStringLiteral("已读取 20000 条记录……"), QStringLiteral("已读取 40000 条记录……")}));
        // The count lines are gone from the final text, since each is replaced once the next step
        // is written.
        QVERIFY(!w.progressMemo()->toPlainText().contains(QStringLiteral("已读取")));
        QVERIFY(w.progressMemo()->toPlainText().endsWith(QStringLiteral("数据整理完成！")));
    }

    // A log with damaged lines asks before it skips them; No leaves kqk alone.
    void asksBeforeSkippingDamagedLines()
    {
        const QString log = m_fixture->filePath(QStringLiteral("att.dat"));
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Three lines: the middle one is cut short after the month, and the other two are good.
        f.write(QByteArray("7\t2010-10-08 08:00:01\t1\n7\t2010-10\n7\t2010-10-08 17:00:00\t1\n"));
        f.close();
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The preview counts the damaged line and offers to skip it; until then 导入 is off.
        bool offered = false;
        ImportPreviewDialog::setScript([&](ImportPreviewDialog& d) {
            // Until skipping is ticked, the import button is off and a visible check box offers
            // the skip. The preview counts one damaged line, while handedOver counts the two good
            // ones.
            offered = !d.importButton()->isEnabled() && d.findChild<QCheckBox*>() && !d.findChild<QCheckBox*>()->isHidden() &&
                      d.preview()->rows.damaged == 1 && d.preview()->rows.handedOver == 2;
            d.reject();
        });
        Dialogs::queueFileName(log);
        w.toolbarButton(1)->click();
        QVERIFY(offered);
        // After the reject, kqk still holds only the seeded two.
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 2);

        ImportPreviewDialog::setScript([&](ImportPreviewDialog& d) {
            // Ticking the box is what enables the import button.
            d.findChild<QCheckBox*>()->setChecked(true);
            QVERIFY(d.importButton()->isEnabled());
            d.accept();
        });
        Dialogs::queueFileName(log);
        w.toolbarButton(1)->click();
        w.waitForJob();
        ImportPreviewDialog::setScript({});
        // The seeded two plus the two good lines of the log.
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 4);
        QVERIFY(w.progressMemo()->toPlainText().contains(QStringLiteral("已跳过 1 行已损坏的记录。")));
    }

    // Titles no layout knows: the preview refuses until the columns are set
    // by hand; the counts follow each change; the import keeps the columns,
    // and the next file with those titles comes with them.
    void columnsSetByHandInThePreviewAreImportedAndKept()
    {
        const QString shop = m_fixture->filePath(QStringLiteral("shop.csv"));
        QFile f(shop);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("门店打卡导出\n员工,卡号,刷卡\n甲一,8001,2026-11-02 08:01:00\n乙二,8002,2026-11-02 08:20:00\n");
        f.close();
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList steps;
        ImportPreviewDialog::setScript([&](ImportPreviewDialog& d) {
            // The first entry records the import button's state as 0 or 1 and the first four
            // characters of the refusal, taken before any column is set.
            steps << QString::number(d.importButton()->isEnabled()) + u' ' + d.preview()->refusal.left(4);
            // The titles sit in row 2, under a heading line. Roles are set here by 0-based column
            // index, and each change is followed by a wait for the recount, so the next change
            // starts from a settled preview.
            d.setTitleRow(2);
            d.waitForCount();
            d.setRole(0, ColumnRole::Name);
            d.waitForCount();
            d.setRole(1, ColumnRole::Number);
            d.waitForCount();
            d.setRole(2, ColumnRole::DateTime);
            d.waitForCount();
            steps << QString::number(d.importButton()->isEnabled()) + u' ' + d.summaryLabel()->text();
            // The header of the second column shows its 1-based number above the role it was
            // given.
            QCOMPARE(d.rowsView()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2\n工号"));
            d.accept();
        });
        Dialogs::queueFileName(shop);
        w.toolbarButton(1)->click();
        w.waitForJob();
        QCOMPARE(steps, (QStringList{QStringLiteral("0 无法导入"),
                                     QStringLiteral("1 按手工设置的列读取，第 2 行为标题。工作表“shop”共 2 行记录，可导入 2 条打卡记录。")}));
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk where ygbh in ('8001','8002')")).toInt(), 2);

        const QString next = m_fixture->filePath(QStringLiteral("next.csv"));
        QFile n(next);
        QVERIFY(n.open(QIODevice::WriteOnly));
        n.write("员工,卡号,刷卡\n丙三,8003,2026-11-03 08:05:00\n");
        n.close();
        QString proposed;
        ImportPreviewDialog::setScript([&](ImportPreviewDialog& d) {
            // columnsText says where the columns came from; for a file with the same titles, it
            // names the columns remembered from the last import.
            proposed = d.preview()->columnsText;
            d.accept();
        });
        Dialogs::queueFileName(next);
        w.toolbarButton(1)->click();
        w.waitForJob();
        ImportPreviewDialog::setScript({});
        QCOMPARE(proposed, QStringLiteral("按上次为同样标题设置的列读取，第 1 行为标题"));
        // The name comes from the column that was set by hand for shop.csv.
        QCOMPARE(session.db().scalar(QStringLiteral("select xm from kqk where ygbh='8003'")).toText(), QStringLiteral("丙三"));
    }

    // A large import runs beside the window: its event loop turns and the
    // memo counts the rows meanwhile; "停止" ends it with kqk as it was.
    void aLargeImportLeavesTheWindowAnsweringAndStops()
    {
        const QString big = m_fixture->filePath(QStringLiteral("big.csv"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("部门,姓名,登记号码,日期时间\n");
            QByteArray chunk;
            // The 300000 punches are flushed in chunks of about 1 MiB, so the whole file is never
            // held in memory at once.
            for (int i = 0; i < 300000; ++i) {
                const int k = i / 900; // each number's k-th punch: a day and an hour of its own
                // For example, i = 25200 gives number 1000, k = 28, and day 01 at 07:00. Because k
                // stays below 28 × 18, no number gets the same day and hour twice, so all 300000
                // can go in whole, as checked further down.
                chunk += "生产部,工人," + QByteArray::number(1000 + i % 900) + ",2010-11-" +
                         QByteArray::number(1 + k % 28).rightJustified(2, '0') + " " +
                         QByteArray::number(6 + k / 28).rightJustified(2, '0') + ":" + QByteArray::number(i % 60).rightJustified(2, '0') + ":00\n";
                if (chunk.size() > (1 << 20)) {
                    f.write(chunk);
                    chunk.clear();
                }
            }
            f.write(chunk);
        }
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A snapshot of every id and time; it is compared after the stop to show that kqk was left
        // exactly as it was.
        const QString before = session.db().scalar(QStringLiteral("select group_concat(id||dksj) from kqk")).toText();

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // A zero-interval timer fires on each turn of the event loop, so ticks counts how often
        // the window's loop ran.
        ticker.start(0);
        Dialogs::queueFileName(big);
        w.toolbarButton(1)->click();
        QVERIFY(w.jobRunning());
        const int ticksAtStart = ticks;
        // QTRY keeps processing events for up to 60 s while it waits for the first progress count.
        QTRY_VERIFY_WITH_TIMEOUT(w.progressMemo()->toPlainText().contains(QStringLiteral("已读取")), 60000);
        QVERIFY(ticks > ticksAtStart); // the window's loop turned while the file was read
        // The bar counts the punches read toward the preview's count.
        QTRY_VERIFY_WITH_TIMEOUT(w.jobProgressBar()->maximum() == 300000 || !w.jobRunning(), 60000);
        QVERIFY(w.jobProgressBar()->text().endsWith(QStringLiteral("/300000")));
        // Refused meanwhile: another data-changing command.
        w.toolbarButton(2)->click();
        QVERIFY(Dialogs::recordedMessages().last().contains(QStringLiteral("正在导入数据")));
        WindowFixture::keepScreenshot(&w, QStringLiteral("import-in-background"));
        w.jobStopButton()->click();
        w.waitForJob();
        ticker.stop();
        // The stop message says no data changed, and the snapshot comparison confirms it.
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("已停止导入，数据未改变"));
        QCOMPARE(session.db().scalar(QStringLiteral("select group_concat(id||dksj) from kqk")).toText(), before);
        QVERIFY(session.employeeList().isOpen());
        QVERIFY(!session.isBusy());

        // Closing the window meanwhile asks first; No keeps it and the import going.
        Dialogs::clearRecorded();
        Dialogs::queueFileName(big);
        w.toolbarButton(1)->click();
        // The queued No answers the confirmation that closing asks for while a job runs, and
        // close() then returns false.
        Dialogs::queueConfirm(false);
        QVERIFY(!w.close());
        QVERIFY(Dialogs::recordedMessages().last().contains(QStringLiteral("退出将停止它")));
        // Either the job is still running, or it finished between the click and this check with
        // every row in.
        QVERIFY(w.jobRunning() || session.db().scalar(QStringLiteral("select count(*) from kqk where bm='生产部'")).toInt() == 300000);
        w.waitForJob();
        // Removes this run's rows, so the next import starts from the same kqk.
        session.db().exec(QStringLiteral("delete from kqk where bm='生产部'"));

        // Unstopped, the same file goes in whole.
        Dialogs::queueFileName(big);
        w.toolbarButton(1)->click();
        w.waitForJob();
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk where bm='生产部'")).toInt(), 300000);

        // The move-out counts its backup's pages and then the rows it moves;
        // "停止" leaves every record in kqk and no backup.
        const QString counts = QStringLiteral("select (select count(*) from kqk) || '/' || (select count(*) from kqkend)");
        // The counts of kqk and kqkend before the move-out, written as "kqk/kqkend".
        const QString kept = session.db().scalar(counts).toText();
        QStringList barTexts;
        // Every step of the bar is logged, so the last entry shows how far the finished move-out
        // counted.
        connect(w.jobProgressBar(), &QProgressBar::valueChanged, [&] { barTexts << w.jobProgressBar()->text(); });
        Dialogs::queueConfirm(true);
        // Toolbar button 6 starts the move-out once the queued Yes confirms it.
        w.toolbarButton(6)->click();
        QVERIFY(w.jobRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!barTexts.isEmpty() || !w.jobRunning(), 60000);
        w.jobStopButton()->click();
        w.waitForJob();
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("已停止移出数据，数据未改变"));
        QCOMPARE(session.db().scalar(counts).toText(), kept);
        // A stopped move-out leaves no kq-*.mdb file in the backup folder.
        QVERIFY(QDir(Backup::folderFor(session.databasePath())).entryList({QStringLiteral("kq-*.mdb")}).isEmpty());
        Dialogs::queueConfirm(true);
        w.toolbarButton(6)->click();
        w.waitForJob();
        // Run to the end, the move-out empties kqk, and its bar's last text reads N/N, where N is
        // kqk's count before.
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 0);
        QVERIFY2(barTexts.last() == QStringLiteral("%1/%1").arg(kept.section(u'/', 0, 0)), qPrintable(barTexts.join(u' ')));
    }

    // The preview as a clerk sees it, for the record.
    void thePreviewShown()
    {
        Session session(m_fixture->path());
        session.db();
        // The dialog is built directly on the session, with no parent and no main window;
        // waitForCount waits until the workbook's records have been counted.
        ImportPreviewDialog d(nullptr, session, QStringLiteral(TV_SOURCE_DIR "/tests/data/2010-11.xls"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.waitForCount();
        QVERIFY(d.importButton()->isEnabled());
        QVERIFY(d.summaryLabel()->text().contains(QStringLiteral("可导入")));
        WindowFixture::keepScreenshot(&d, QStringLiteral("import-preview"));
    }

    // The list unscripted: the sheet picked is the one returned, Cancel is -1.
    void theSheetListDialog()
    {
        // Real dialogs are shown here instead of the scripted answers.
        Dialogs::setScripted(false);
        const QStringList items{QStringLiteral("说明（1 行）"), QStringLiteral("打卡（2 行）")};
        const auto answer = [](bool accept) {
            // The zero-delay shot runs once chooseItem's modal dialog spins its own loop. It types
            // in the second item and then accepts or rejects.
            QTimer::singleShot(0, [accept] {
                auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->setTextValue(QStringLiteral("打卡（2 行）"));
                WindowFixture::keepScreenshot(dialog, QStringLiteral("import-sheet-list"));
                if (accept) dialog->accept();
                else dialog->reject();
            });
        };
        answer(true);
        // Accepted, the dialog returns the index of the picked item within items.
        QCOMPARE(Dialogs::chooseItem(nullptr, QStringLiteral("选择工作表"), QStringLiteral("请选择要导入的工作表："), items), 1);
        answer(false);
        // Rejected, it returns -1 even though an item was picked.
        QCOMPARE(Dialogs::chooseItem(nullptr, QStringLiteral("选择工作表"), QStringLiteral("请选择要导入的工作表："), items), -1);
    }

private:
    // Replaced by init() before each test.
    std::unique_ptr<WindowFixture> m_fixture;
};

// QTEST_MAIN supplies the application object and runs each private slot as a test; the moc include
// builds the Q_OBJECT parts of the class above.
QTEST_MAIN(TestImportAction)
#include "test_importaction.moc"
