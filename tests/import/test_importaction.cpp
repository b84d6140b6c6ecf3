#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "bench/biff8writer.h"
#include "store/database.h"
#include "windowfixture.h"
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
        m_fixture = std::make_unique<WindowFixture>();
        auto db = m_fixture->open();
        db->exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,nyr) values "
                                "('行政部','甲','1','2010-10-01 08:00:00','x'),('行政部','乙','2','2010-10-01 08:00:00','x')"));
    }

    void importsTheChosenFileAndShowsItsEmployees()
    {
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Dialogs::queueFileName(QStringLiteral(TV_SOURCE_DIR "/tests/data/2010-11.xls"));
        w.toolbarButton(1)->click();
        QVERIFY(Dialogs::recordedMessages().isEmpty());
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 11);
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 6);
        QCOMPARE(w.employeeGrid()->currentIndex().row(), 0);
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
        QVERIFY(session.employeeList().isOpen());
        QCOMPARE(session.employeeList().currentRow(), 1);
        QVERIFY(w.progressMemo()->toPlainText().isEmpty());

        Dialogs::queueFileName(QStringLiteral(TV_SOURCE_DIR "/tests/data/missing-column.xls"));
        w.toolbarButton(1)->click();
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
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
        const QString asked = QStringLiteral("“11月考勤.xls”中没有名为“11月考勤”的工作表。请选择要导入的工作表：\n十月（2 行）\n打卡（2 行）");

        Dialogs::queueFileName(book); // no choice queued: Cancel
        w.toolbarButton(1)->click();
        QCOMPARE(Dialogs::recordedMessages(), QStringList{asked});
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 2);
        QVERIFY(session.employeeList().isOpen());
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 2);
        QVERIFY(!w.progressMemo()->isVisible());

        Dialogs::clearRecorded();
        Dialogs::queueFileName(book);
        Dialogs::queueChoice(1);
        w.toolbarButton(1)->click();
        QCOMPARE(Dialogs::recordedMessages(), QStringList{asked});
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk where ygbh='213' and dksj='2010-11-04 08:01:00'")).toInt(), 1);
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
        QMetaObject::Connection watch = connect(w.progressMemo(), &QPlainTextEdit::textChanged, [&] {
            const QString last = w.progressMemo()->toPlainText().section(u'\n', -1);
            if (last.startsWith(QStringLiteral("已读取"))) {
                seen << last;
                if (seen.size() == 2) WindowFixture::keepScreenshot(&w, QStringLiteral("import-progress"));
            }
        });
        Dialogs::queueFileName(book);
        w.toolbarButton(1)->click();
        disconnect(watch);
        QCOMPARE(seen, (QStringList{QStringLiteral("已读取 20000 条记录……"), QStringLiteral("已读取 40000 条记录……")}));
        QVERIFY(!w.progressMemo()->toPlainText().contains(QStringLiteral("已读取")));
        QVERIFY(w.progressMemo()->toPlainText().endsWith(QStringLiteral("数据整理完成！")));
    }

    // A log with damaged lines asks before it skips them; No leaves kqk alone.
    void asksBeforeSkippingDamagedLines()
    {
        const QString log = m_fixture->filePath(QStringLiteral("att.dat"));
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("7\t2010-10-08 08:00:01\t1\n7\t2010-10\n7\t2010-10-08 17:00:00\t1\n"));
        f.close();
        Session session(m_fixture->path());
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Dialogs::queueFileName(log);
        Dialogs::queueConfirm(false);
        w.toolbarButton(1)->click();
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().contains(QStringLiteral("第 2 行")));
        QVERIFY(Dialogs::recordedMessages().first().endsWith(QStringLiteral("跳过这些行，导入其余记录？")));
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 2);

        Dialogs::clearRecorded();
        Dialogs::queueFileName(log);
        Dialogs::queueConfirm(true);
        w.toolbarButton(1)->click();
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 4);
        QVERIFY(w.progressMemo()->toPlainText().contains(QStringLiteral("已跳过 1 行已损坏的记录。")));
    }

    // The list unscripted: the sheet picked is the one returned, Cancel is -1.
    void theSheetListDialog()
    {
        Dialogs::setScripted(false);
        const QStringList items{QStringLiteral("说明（1 行）"), QStringLiteral("打卡（2 行）")};
        const auto answer = [](bool accept) {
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
        QCOMPARE(Dialogs::chooseItem(nullptr, QStringLiteral("选择工作表"), QStringLiteral("请选择要导入的工作表："), items), 1);
        answer(false);
        QCOMPARE(Dialogs::chooseItem(nullptr, QStringLiteral("选择工作表"), QStringLiteral("请选择要导入的工作表："), items), -1);
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(TestImportAction)
#include "test_importaction.moc"
