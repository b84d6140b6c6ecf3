// What is typed in a grid and not yet posted (the row never left) reaches the
// file when its window closes or the program quits; a refused check keeps
// the window open with its message instead of dropping the edit.
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "settings/gui/shiftsettingswindow.h"
#include "store/database.h"
#include "windowfixture.h"
#include <QLineEdit>
#include <QtTest>

class TestEditsOnClose : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        auto db = m_fixture->open();
        // Slot row id 1 holds 8:10, and the checks read it back by id.
        db->exec(QStringLiteral("insert into dksjszk (id,x,bcm,dkc,dksj) values (1,'','白班','1/2','8:10'),"
                                "(2,'','白班','2/2','17:30')"));
        db->exec(QStringLiteral("insert into bcmsz (id,k_g,bcm,kd,mrk_g,but_) values (1,1,'白班','9.5',1,'')"));
    }

    void closingOrQuittingPostsTheRowBeingEdited_data()
    {
        // quit closes the main window; otherwise only the settings window is closed.
        QTest::addColumn<bool>("quit");
        QTest::addColumn<int>("grid"); // 1 slots, 2 shifts
        QTest::newRow("slot grid, window closed") << false << 1;
        QTest::newRow("slot grid, program quit") << true << 1;
        QTest::newRow("shift grid, window closed") << false << 2;
        QTest::newRow("shift grid, program quit") << true << 2;
    }

    void closingOrQuittingPostsTheRowBeingEdited()
    {
        QFETCH(bool, quit);
        QFETCH(int, grid);
        Session session(m_fixture->path());
        MainWindow main(session);
        ShiftSettingsWindow* w = openSettings(main);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        GridView* view = grid == 1 ? w->slotGrid() : w->switchGrid();
        const int column = grid == 1 ? 4 : 2; // 打卡时间 / 班次名
        const QString typed = grid == 1 ? QStringLiteral("8:00") : QStringLiteral("早班");
        const QString stored = grid == 1 ? QStringLiteral("select dksj from dksjszk where id=1")
                                         : QStringLiteral("select bcm from bcmsz where id=1");
        // Typed into an open cell editor, the row never left.
        const QModelIndex cell = view->model()->index(0, column);
        // The cell becomes current and its editor opens, so the typed text lives only in the
        // editor and the row is never left.
        view->setCurrentIndex(cell);
        view->edit(cell);
        // findChild picks up the open editor among the viewport's children.
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(typed);

        // Either path must post the edit with no message and hide the settings window.
        if (quit) QVERIFY(main.close());
        else QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        QVERIFY(Dialogs::recordedMessages().isEmpty());
        // Read back from the file, then from the grid's model, so both show the typed value.
        QCOMPARE(m_fixture->open()->scalar(stored).toText(), typed);
        // Shown again, the window shows what the file holds.
        QCOMPARE(view->model()->index(0, column).data().toString(), typed);
    }

    void aRefusedEditKeepsTheWindowAndTheProgramOpen()
    {
        Session session(m_fixture->path());
        MainWindow main(session);
        ShiftSettingsWindow* w = openSettings(main);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QModelIndex cell = w->slotGrid()->model()->index(0, 4);
        w->slotGrid()->setCurrentIndex(cell);
        w->slotGrid()->edit(cell);
        auto* editor = w->slotGrid()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // 25:00 fails the time check.
        editor->setText(QStringLiteral("25:00"));

        // The refusal makes close() return false: both windows stay visible and one message quotes
        // the text.
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().contains(QStringLiteral("\"25:00\"")));
        // Closing the settings window alone is refused too, and the editor keeps the text.
        QVERIFY(!w->close());
        QCOMPARE(editor->text(), QStringLiteral("25:00")); // still there to mend
        // The file still holds 8:10 from init.
        QCOMPARE(m_fixture->open()->scalar(QStringLiteral("select dksj from dksjszk where id=1")).toText(),
                 QStringLiteral("8:10"));

        // Once the text is mended to a valid time, closing the program posts it.
        editor->setText(QStringLiteral("8:05"));
        QVERIFY(main.close());
        QCOMPARE(m_fixture->open()->scalar(QStringLiteral("select dksj from dksjszk where id=1")).toText(),
                 QStringLiteral("8:05"));
    }

    void aPendingThresholdIsStoredOnClose()
    {
        Session session(m_fixture->path());
        MainWindow main(session);
        ShiftSettingsWindow* w = openSettings(main);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Focus and a full selection first, so the typed 7 replaces the whole value.
        w->graceMinutesEdit()->setFocus();
        w->graceMinutesEdit()->selectAll();
        QTest::keyClicks(w->graceMinutesEdit(), QStringLiteral("7"));
        // Closing stores it under the key ys in qtszk, the key that loadSettings reads as
        // graceMinutes.
        QVERIFY(w->close());
        QCOMPARE(m_fixture->open()->scalar(QStringLiteral("select val from qtszk where name='ys'")).toText(),
                 QStringLiteral("7"));
    }

private:
    static ShiftSettingsWindow* openSettings(MainWindow& main)
    {
        // The secondary windows are made first. The returned pointer is the one held in
        // windows().shiftSettings, or null if that is not a ShiftSettingsWindow.
        createSecondaryWindows(main.windows(), main.session());
        main.show();
        main.showShiftSettings();
        return qobject_cast<ShiftSettingsWindow*>(main.windows().shiftSettings);
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(TestEditsOnClose)
#include "test_edits_on_close.moc"
