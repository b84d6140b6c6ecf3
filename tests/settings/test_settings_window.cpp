/*
 * Drives the shift settings window through a real Session, checking layout, header sorting,
 * reloads after an analysis run, editing of the switch and slot grids, the threshold boxes,
 * emptying with a backup and the file's password. Most tests open the window with
 * showShiftSettings and fetch it from main.windows(), so the window works on the same session data
 * sets as the main window. Dialogs is scripted: answers are queued with queueConfirm or
 * queuePassword before the action that asks, and each message shown is read back from
 * recordedMessages.
 */
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "analysis/analysisengine.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "settings/gui/datasetnavigator.h"
#include "settings/gui/shiftsettingswindow.h"
#include "app/passwordgate.h"
#include "store/passwords.h"
#include "store/rekey.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "lookchecks.h"
#include "windowfixture.h"
#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test function, so each test starts from a new fixture file
    // seeded with the same rows.
    void init()
    {
        // Assigning a new fixture destroys the one left by the previous test.
        m_fixture = std::make_unique<WindowFixture>();
        auto db = m_fixture->open();
        // Seven slots in id order: 白班 with codes 1/4 to 4/4, 夜班 with 1/2 and 2/2 both marked X,
        // and one 值班 slot whose code 1/3 is later shown as unevaluated.
        db->exec(QStringLiteral(
            "insert into dksjszk (id,x,bcm,dkc,dksj,bz,cz,cz1) values "
            "(1,'','白班','1/4','8:00',1,-1,4),(2,'','白班','2/4','12:00',2,-1,43),(3,'','白班','3/4','13:30',2,-1,45),"
            "(4,'','白班','4/4','17:30',1,-1,5),(5,'X','夜班','1/2','20:00',0,0,0),(6,'X','夜班','2/2','8:00',0,0,0),"
            "(7,'','值班','1/3','9:00',0,0,0)"));
        // Two switch rows: row 1 (白班, k_g 1) lists ;导医组;张三213; as exceptions, and row 2 (夜班, k_g
        // -1) lists ;李四214;.
        db->exec(QStringLiteral("insert into bcmsz (id,k_g,bcm,kd,mrk_g,but_) values "
                                "(1,1,'白班','9.5',1,';导医组;张三213;'),(2,-1,'夜班','12',-1,';李四214;')"));
        // Two punches of the same person on one day, so the main window's employee grid shows one
        // row.
        db->exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,nyr) values "
                                "('导医组','张三','213','2010-11-01 07:52:11','2010/11/1'),"
                                "('导医组','张三','213','2010-11-01 17:41:00','2010/11/1')"));
    }

    // Opens the window as the program does, then checks titles, least column widths, the seeded
    // texts, the slot menu, the threshold texts and the marking of unevaluated slot codes.
    void layoutTextsAndTheThresholdsAsStored()
    {
        Session session(m_fixture->path());
        MainWindow main(session);
        createSecondaryWindows(main.windows(), session);
        main.show();
        main.showShiftSettings();
        auto* w = qobject_cast<ShiftSettingsWindow*>(main.windows().shiftSettings);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("设置"));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The testers watch both grid models for the rest of the test and fail it on any
        // inconsistent model signal or data.
        QAbstractItemModelTester slotTester(w->slotGrid()->model());
        QAbstractItemModelTester switchTester(w->switchGrid()->model());

        const QStringList slotTitles{"id", "X", "班次名", "打卡序", "打卡时间", "bz", "cz", "cz1"};
        const QList<int> slotWidths{20, 13, 51, 52, 58, 25, 29, 25};
        for (int c = 0; c < slotTitles.size(); ++c) {
            QCOMPARE(w->slotGrid()->model()->headerData(c, Qt::Horizontal).toString(), slotTitles[c]);
            // The designed width is the least; a title or value wider than it widens the column.
            QVERIFY(w->slotGrid()->columnWidth(c) >= slotWidths[c]);
        }
        const QStringList switchTitles{"id", "开关", "班次名", "时间跨度", "默认开关"};
        const QList<int> switchWidths{16, 29, 54, 57, 53};
        for (int c = 0; c < switchTitles.size(); ++c) {
            QCOMPARE(w->switchGrid()->model()->headerData(c, Qt::Horizontal).toString(), switchTitles[c]);
            QVERIFY(w->switchGrid()->columnWidth(c) >= switchWidths[c]);
        }
        // All seven seeded slots are shown, so the two rows marked X are not filtered out.
        QCOMPARE(w->slotGrid()->model()->rowCount(), 7);
        // These parts must not overlap each other; clippedText then checks the whole window for
        // text cut off by its widget.
        const QList<QWidget*> parts{w->slotGrid(), w->switchGrid(), w->exceptionMemo(), w->emptyButton(),
                                    w->graceMinutesEdit(), w->missingMinutesEdit()};
        // Each check returns an empty text on success and a description otherwise, which QVERIFY2
        // prints on failure.
        QVERIFY2(LookChecks::overlapping(parts).isEmpty(), qPrintable(LookChecks::overlapping(parts)));
        QVERIFY2(LookChecks::clippedText(w).isEmpty(), qPrintable(LookChecks::clippedText(w)));
        QCOMPARE(w->exceptionMemo()->toolTip(), QStringLiteral("例外\"部门\"或\"姓名+编号\"（用;分隔），如;导医组;张三213;"));
        // The memo shows the exceptions of the current switch row, which is row 1 right after
        // opening.
        QCOMPARE(w->exceptionMemo()->toPlainText(), QStringLiteral(";导医组;张三213;"));
        QCOMPARE(w->emptyButton()->text(), QStringLiteral("清空考勤库数据"));
        QStringList menu;
        // Separators are recorded as "-", so the menu's order, including its gap, is compared as
        // one list.
        for (QAction* a : w->slotMenu()->actions()) menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, (QStringList{"&1.停用本班", "-", "&2.起用本班"}));
        QCOMPARE(w->graceMinutesEdit()->text(), QStringLiteral("3"));
        QCOMPARE(w->missingMinutesEdit()->text(), QStringLiteral("30"));

        // The code outside the dispatched ones is marked, the others are not.
        QCOMPARE(w->slotGrid()->rowBackground(6), std::optional<QColor>(ShiftSettingsWindow::unevaluatedColour()));
        QVERIFY(!w->slotGrid()->rowBackground(0));
        // Only the marked row carries a tooltip, and it names that row's code, 1/3.
        QVERIFY(w->slotGrid()->model()->index(6, 3).data(Qt::ToolTipRole).toString().contains(QStringLiteral("1/3")));
        QVERIFY(w->slotGrid()->model()->index(0, 3).data(Qt::ToolTipRole).isNull());

        WindowFixture::keepScreenshot(w, QStringLiteral("settings-window"));
    }

    // Header clicks on the slot, punch and switch grids alternate one shared direction: over these
    // four clicks it goes DESC, ASC, DESC, ASC, each on its own column.
    void titleSortsShareTheMainWindowsToggleAndHidingKeepsTheView()
    {
        Session session(m_fixture->path());
        MainWindow main(session);
        createSecondaryWindows(main.windows(), session);
        main.show();
        main.showShiftSettings();
        auto* w = qobject_cast<ShiftSettingsWindow*>(main.windows().shiftSettings);
        // Emitting sectionClicked reaches the header's click handlers without depending on where
        // the section is drawn.
        auto clickTitle = [](GridView* g, int col) { emit g->horizontalHeader()->sectionClicked(col); };

        clickTitle(w->slotGrid(), 4); // the first click of the program sorts descending
        QCOMPARE(session.slotSet().sortSpec(), QStringLiteral("dksj DESC"));
        clickTitle(main.punchGrid(), 3);
        QCOMPARE(session.punchList().sortSpec(), QStringLiteral("dksj ASC"));
        clickTitle(w->slotGrid(), 2);
        QCOMPARE(session.slotSet().sortSpec(), QStringLiteral("bcm DESC"));
        clickTitle(w->switchGrid(), 4);
        QCOMPARE(session.switchSet().sortSpec(), QStringLiteral("mrk_g ASC"));

        // Row 3 becomes current so the test can see whether hiding and showing the window moves it
        // or re-reads the table.
        session.slotSet().moveTo(3);
        const QString currentId = session.slotSet().text(QStringLiteral("id"));
        // A row added through a separate connection; a re-read on show would raise the count to
        // eight.
        m_fixture->open()->exec(QStringLiteral("insert into dksjszk (id,bcm,dkc,dksj) values (8,'C','1/1','6:00')"));
        w->hide();
        w->show();
        QCOMPARE(session.slotSet().recordCount(), 7); // not re-read
        QCOMPARE(session.slotSet().text(QStringLiteral("id")), currentId);
        QCOMPARE(session.slotSet().sortSpec(), QStringLiteral("bcm DESC"));
        QCOMPARE(w->slotGrid()->currentIndex().row(), 3);
    }

    // A run writes the slots' working values and the switches on a connection
    // of its own; at its end the settings window reads both again, keeping
    // its order and its current row.
    void aRunsEndReloadsTheShiftDataSets()
    {
        // Sets js to 0 and gives both punches the date 2010-11-01 in the text form DateTexts
        // writes.
        m_fixture->open()->exec(QStringLiteral("update kqk set js=0, nyr=:d"),
                                {{":d", DateTexts::formatDate(*DateTime::fromIso(QStringLiteral("2010-11-01 00:00:00")))}});
        Session session(m_fixture->path());
        MainWindow main(session);
        createSecondaryWindows(main.windows(), session);
        main.show();
        main.showShiftSettings();
        auto* w = qobject_cast<ShiftSettingsWindow*>(main.windows().shiftSettings);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Sorting on column 2 (bcm) and moving to row 2 give an order and a current record that
        // the reload has to keep.
        emit w->slotGrid()->horizontalHeader()->sectionClicked(2);
        DataSet& slots_ = session.slotSet();
        slots_.moveTo(2);
        const QString currentId = slots_.text(QStringLiteral("id"));
        const QString sort = slots_.sortSpec();

        // waitForIdle blocks until the run has ended, so its reload of the data sets has happened
        // before the checks.
        main.engine().analyseAll();
        main.engine().waitForIdle();
        // No message may appear during the run; any that does is printed on failure.
        QVERIFY2(Dialogs::recordedMessages().isEmpty(), qPrintable(Dialogs::recordedMessages().join(u'\n')));
        QCOMPARE(slots_.sortSpec(), sort);
        QCOMPARE(slots_.text(QStringLiteral("id")), currentId);
        auto db = m_fixture->open();
        // Compares each row's x, bz, cz and cz1 with the stored row of the same id, so a row still
        // holding values read before the run would differ wherever the run wrote.
        for (int r = 0; r < slots_.recordCount(); ++r) {
            const Value id = slots_.valueAt(r, slots_.fieldIndex(QStringLiteral("id")));
            for (const char* col : {"x", "bz", "cz", "cz1"})
                QCOMPARE(slots_.valueAt(r, slots_.fieldIndex(QLatin1String(col))).toStorageText(),
                         db->scalar(QStringLiteral("select %1 from dksjszk where id=:i").arg(QLatin1String(col)), {{":i", id}})
                             .toStorageText());
        }
        // 张三213 is an exception of the day shift, switched on by default: the run switched it off.
        DataSet& switches = session.switchSet();
        // The switch is read both from the data set and from the grid, so the reload and the
        // grid's refresh are each checked.
        QCOMPARE(switches.valueAt(0, switches.fieldIndex(QStringLiteral("k_g"))).toInt(), -1);
        QCOMPARE(w->switchGrid()->model()->index(0, 1).data().toString(), QStringLiteral("-1"));
    }

    // The window is built without a MainWindow; the memo edits but_ of the current switch row and
    // writes it when the memo loses focus or the row changes.
    void memoEditsTheCurrentSwitchRowAndPostsOnLeavingIt()
    {
        Session session(m_fixture->path());
        ShiftSettingsWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DataSet& ds = session.switchSet();
        // Making column 2 of row 1 current selects the 夜班 switch, and the memo follows it.
        w.switchGrid()->setCurrentIndex(w.switchGrid()->model()->index(1, 2));
        QCOMPARE(w.exceptionMemo()->toPlainText(), QStringLiteral(";李四214;"));

        w.exceptionMemo()->setFocus();
        w.exceptionMemo()->moveCursor(QTextCursor::End);
        w.exceptionMemo()->insertPlainText(QStringLiteral("王五215;")); // as typed: keyClicks takes Latin-1 only
        // Typing alone only leaves the row pending; nothing is written yet.
        QVERIFY(ds.hasPendingChanges());
        w.switchGrid()->setFocus(); // the memo loses the focus: the row is written
        QVERIFY(!ds.hasPendingChanges());
        // Reads but_ through the session's connection, so it shows what was posted rather than
        // what the data set holds.
        auto stored = [&](int id) {
            return session.db().scalar(QStringLiteral("select but_ from bcmsz where id=:id"), {{":id", Value(id)}}).toText();
        };
        QCOMPARE(stored(2), QStringLiteral(";李四214;王五215;"));

        // Typing then moving to another row writes the list of the row left.
        w.exceptionMemo()->setFocus();
        // The x goes into the 夜班 list that is still loaded in the memo.
        QTest::keyClicks(w.exceptionMemo(), QStringLiteral("x"));
        // First moves to row 0 (白班), which posts row 2 with the typed x before the memo loads row
        // 0's list.
        w.switchNavigator()->click(DataSetNavigator::First);
        QCOMPARE(stored(2), QStringLiteral(";李四214;王五215;x"));
        QCOMPARE(w.exceptionMemo()->toPlainText(), QStringLiteral(";导医组;张三213;"));

        // Delete asks first; "no" keeps the row.
        Dialogs::queueConfirm(false);
        // The queued false answers the delete question, so both rows stay.
        w.switchNavigator()->click(DataSetNavigator::Delete);
        QCOMPARE(ds.recordCount(), 2);
        Dialogs::queueConfirm(true);
        // With the cursor on the 白班 row after First, that row is deleted, and the memo now shows
        // the 夜班 list that still ends in x.
        w.switchNavigator()->click(DataSetNavigator::Delete);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from bcmsz")).toInt(), 1);
        QCOMPARE(w.exceptionMemo()->toPlainText(), QStringLiteral(";李四214;王五215;x"));
        QVERIFY(Dialogs::recordedMessages().contains(QStringLiteral("删除记录吗？")));
    }

    // Both boxes write whole minutes to qtszk, under ys and zwdk, when Return is pressed; a
    // refused value brings one message and puts the stored text back in the box.
    void thresholdBoxesStoreWholeMinutesAndRestoreRefusedText()
    {
        Session session(m_fixture->path());
        ShiftSettingsWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Selecting everything first makes the typed text replace the box's content, and Return
        // commits it.
        auto type = [](QLineEdit* e, const QString& text) {
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
            QTest::keyClick(e, Qt::Key_Return);
        };
        auto stored = [&](const char* key) {
            return session.db().scalar(QStringLiteral("select val from qtszk where name=:k"), {{":k", key}}).toText();
        };
        type(w.graceMinutesEdit(), QStringLiteral("5"));
        type(w.missingMinutesEdit(), QStringLiteral("45"));
        QCOMPARE(stored("ys"), QStringLiteral("5"));
        QCOMPARE(stored("zwdk"), QStringLiteral("45"));
        // loadSettings reads the stored texts back as the numbers graceMinutes and missingMinutes.
        QCOMPARE(session.loadSettings().graceMinutes, 5);
        QCOMPARE(session.loadSettings().missingMinutes, 45);

        // 2000 is refused: exactly one message naming the text, the box shows 45 again, and zwdk
        // keeps 45.
        type(w.missingMinutesEdit(), QStringLiteral("2000"));
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().contains(QStringLiteral("2000")));
        QCOMPARE(w.missingMinutesEdit()->text(), QStringLiteral("45"));
        QCOMPARE(stored("zwdk"), QStringLiteral("45"));
        w.exceptionMemo()->setFocus(); // leaving the box again stores nothing new
        // The count stays at one, so the restored 45 is not checked and refused again when the box
        // loses focus.
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
    }

    // Covers the dksj check on grid edits and on navigator inserts, the two shift menu commands,
    // including their refusal during an analysis, and emptying from the settings window.
    void slotGridRefusesABadTimeAndCommandsRun()
    {
        Session session(m_fixture->path());
        MainWindow main(session);
        createSecondaryWindows(main.windows(), session);
        main.show();
        main.showShiftSettings();
        auto* w = qobject_cast<ShiftSettingsWindow*>(main.windows().shiftSettings);
        QAbstractItemModel* m = w->slotGrid()->model();
        // Column 4 is dksj; setData returns false for 25:00, and the message quotes the text as it
        // was typed.
        QVERIFY(!m->setData(m->index(0, 4), QStringLiteral("25:00")));
        QVERIFY(Dialogs::recordedMessages().last().contains(QStringLiteral("\"25:00\"")));
        QVERIFY(m->setData(m->index(0, 4), QStringLiteral("7:45")));
        // setData only changes the data set; post() writes the row, and the stored text is exactly
        // the one typed.
        session.slotSet().post();
        QCOMPARE(session.db().scalar(QStringLiteral("select dksj from dksjszk where id=1")).toText(), QStringLiteral("7:45"));

        // A slot inserted with the navigator cannot be left without a time.
        w->slotNavigator()->click(DataSetNavigator::Insert);
        // Insert leaves a new row pending with no dksj.
        QVERIFY(session.slotSet().hasPendingChanges());
        Dialogs::clearRecorded();
        w->slotNavigator()->click(DataSetNavigator::First);
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        // The refused move keeps the cursor on the new row, index 7, after the seven seeded ones.
        QCOMPARE(session.slotSet().currentRow(), 7);
        Dialogs::queueConfirm(true);
        w->slotNavigator()->click(DataSetNavigator::Delete); // drops the unposted row
        QCOMPARE(session.slotSet().recordCount(), 7);

        // The night shift switched on from the menu, refused while an analysis runs.
        session.slotSet().moveTo(4);
        // Row 4 is a 夜班 slot, as the X count falling from 2 to 0 below shows.
        session.setAnalysing(true);
        Dialogs::clearRecorded();
        // Action 2 is &2.起用本班 (action 1 is the separator); while analysing it shows one message
        // and leaves both X marks.
        w->slotMenu()->actions().at(2)->trigger();
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from dksjszk where x='X'")).toInt(), 2);
        session.setAnalysing(false);
        w->slotMenu()->actions().at(2)->trigger();
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from dksjszk where x='X'")).toInt(), 0);
        // After a switch the cursor ends on the last row, 6.
        QCOMPARE(w->slotGrid()->currentIndex().row(), 6);
        session.slotSet().moveTo(0);
        // Action 0, &1.停用本班, on row 0 marks all four 白班 slots with X.
        w->slotMenu()->actions().at(0)->trigger();
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from dksjszk where x='X'")).toInt(), 4);

        // Emptying, answered Yes, clears the main window's lists until the next import.
        QCOMPARE(main.employeeGrid()->model()->rowCount(), 1);
        Dialogs::queueConfirm(true);
        // Yes empties kqk, so the employee and punch grids drop to zero rows while the slot grid
        // keeps its seven.
        w->emptyButton()->click();
        QCOMPARE(main.employeeGrid()->model()->rowCount(), 0);
        QCOMPARE(main.punchGrid()->model()->rowCount(), 0);
        QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 0);
        QCOMPARE(w->slotGrid()->model()->rowCount(), 7);
    }

    // "清空考勤库数据" asks, naming the counts and the backup folder; No
    // changes nothing, Yes empties the three tables after a backup of them.
    void emptyingAsksAndBacksUpFirst()
    {
        {
            // Puts three rows in kqkend and copies kqk's two into kqkday, so the three tables hold
            // counts that the question has to name.
            auto db = m_fixture->open();
            db->exec(QStringLiteral("insert into kqkend (id,bm,xm,ygbh,dksj) values "
                                    "(1,'旧','王五','1','2009-01-01 08:00:00'),(2,'旧','王五','1','2009-01-01 17:00:00'),"
                                    "(3,'旧','王五','1','2009-01-02 08:00:00')"));
            db->exec(QStringLiteral("insert into kqkday (bm,xm,ygbh,dksj) select bm,xm,ygbh,dksj from kqk"));
        }
        Session session(m_fixture->path());
        MainWindow main(session);
        createSecondaryWindows(main.windows(), session);
        main.show();
        main.showShiftSettings();
        auto* w = qobject_cast<ShiftSettingsWindow*>(main.windows().shiftSettings);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Row counts of kqk, kqkend, kqkday and dksjszk joined with commas; the last one stays 7
        // throughout.
        const auto counts = [&] {
            QStringList out;
            for (const char* table : {"kqk", "kqkend", "kqkday", "dksjszk"})
                out << session.db().scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toText();
            return out.join(u',');
        };
        // Backups are looked for as kq-*.mdb files in the fixture's backup folder.
        const QDir backups(m_fixture->filePath(QStringLiteral("backup")));
        QCOMPARE(counts(), QStringLiteral("2,3,2,7"));

        Dialogs::clearRecorded();
        Dialogs::queueConfirm(false);
        // With No there is one question naming kqk's 2 rows, kqkend's 3 rows and the backup folder
        // in native separators, and nothing is emptied or backed up.
        w->emptyButton()->click();
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        const QString question = Dialogs::recordedMessages().first();
        QVERIFY2(question.contains(QStringLiteral("kqk 中的 2 条")) && question.contains(QStringLiteral("（kqkend）中的 3 条")) &&
                     question.contains(QDir::toNativeSeparators(backups.path())),
                 qPrintable(question));
        QCOMPARE(counts(), QStringLiteral("2,3,2,7"));
        QCOMPARE(main.employeeGrid()->model()->rowCount(), 1);
        QVERIFY(backups.entryList({QStringLiteral("kq-*.mdb")}, QDir::Files).isEmpty());

        Dialogs::queueConfirm(true);
        w->emptyButton()->click();
        QCOMPARE(counts(), QStringLiteral("0,0,0,7"));
        QCOMPARE(main.employeeGrid()->model()->rowCount(), 0);
        WindowFixture::keepScreenshot(w, QStringLiteral("settings-window-emptied"));
        const QStringList files = backups.entryList({QStringLiteral("kq-*.mdb")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // The backup is opened for inspection and must hold every row that was removed: 2, 3 and
        // 2.
        auto backup = Database::open(backups.filePath(files.first()), Database::OpenMode::Inspect);
        for (const auto& [table, rows] : {std::pair{"kqk", 2}, {"kqkend", 3}, {"kqkday", 2}})
            QCOMPARE(backup->scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(), rows);
    }

    // A password of the file's own, set, changed and taken away from the
    // window: refused answers change nothing, and the main window's lists
    // come back each time.
    void passwordsAreSetChangedAndRemovedFromTheWindow()
    {
        Session session(m_fixture->path());
        MainWindow main(session);
        createSecondaryWindows(main.windows(), session);
        main.show();
        main.showShiftSettings();
        auto* w = qobject_cast<ShiftSettingsWindow*>(main.windows().shiftSettings);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Packs the enabled states of the set, change and remove buttons as 1 or 0, then the
        // file's password, so "100:" means only set is enabled and the file has no password.
        const auto state = [&] {
            return QStringLiteral("%1%2%3:%4")
                .arg(w->setPasswordButton()->isEnabled())
                .arg(w->changePasswordButton()->isEnabled())
                .arg(w->removePasswordButton()->isEnabled())
                .arg(QString::fromUtf8(session.db().password()));
        };
        QCOMPARE(state(), QStringLiteral("100:"));
        const QList<QWidget*> parts{w->exceptionMemo(), w->emptyButton(), w->graceMinutesEdit(), w->missingMinutesEdit(),
                                    w->setPasswordButton(), w->changePasswordButton(), w->removePasswordButton()};
        QVERIFY2(LookChecks::overlapping(parts).isEmpty(), qPrintable(LookChecks::overlapping(parts)));
        QVERIFY2(LookChecks::clippedText(w).isEmpty(), qPrintable(LookChecks::clippedText(w)));

        // One step: the button pressed, the passwords typed into its prompts in order, a text the
        // last message must contain, and the state expected afterwards.
        struct Try {
            QPushButton* button;
            QStringList answers;
            const char* said;
            const char* after;
        };
        // Mismatched and empty entries leave no password; set gives s3cret; a wrong current
        // password is refused; change takes the old password, then the new one twice; remove takes
        // the current password.
        const std::vector<Try> tries{
            {w->setPasswordButton(), {"one", "two"}, "不一致", "100:"},
            {w->setPasswordButton(), {"", ""}, "不能为空", "100:"},
            {w->setPasswordButton(), {"s3cret", "s3cret"}, "已设置密码", "011:s3cret"},
            {w->changePasswordButton(), {"wrong"}, "密码错误", "011:s3cret"},
            {w->changePasswordButton(), {"s3cret", "new", "new"}, "已修改密码", "011:new"},
            {w->removePasswordButton(), {"new"}, "已取消密码", "100:"},
        };
        for (const Try& t : tries) {
            Dialogs::clearRecorded();
            // Each try starts with no recorded messages and also queues a yes for any confirmation
            // the button asks for.
            for (const QString& a : t.answers) Dialogs::queuePassword(a);
            Dialogs::queueConfirm(true);
            t.button->click();
            QVERIFY2(Dialogs::recordedMessages().last().contains(QString::fromUtf8(t.said)),
                     qPrintable(Dialogs::recordedMessages().join(u'|')));
            QCOMPARE(state(), QString::fromUtf8(t.after));
            // Whether the try failed or not, the employee grid shows its one row again.
            QCOMPARE(main.employeeGrid()->model()->rowCount(), 1);
            if (QByteArray(t.after) == "011:s3cret") WindowFixture::keepScreenshot(w, QStringLiteral("settings-window-password"));
        }
        const QStringList backups =
            QDir(m_fixture->filePath(QStringLiteral("backup"))).entryList({QStringLiteral("kq-*.mdb")}, QDir::Files);
        QCOMPARE(backups.size(), 3); // one before each rekey
    }

    // At the start, a file with a password of its own asks for it: three
    // tries, then the program ends with the message.
    void theStartAsksForTheFilesPassword()
    {
        const QString path = m_fixture->path();
        // Gives the fixture file its own password pw through a hold on its path.
        Rekey::rekey(Rekey::hold(path), "pw");
        Passwords::remember(path, {}); // as a new process knows it
        // With the gate installed, unlock asks for the password through Dialogs.
        PasswordGate::install();
        {
            Session session(path);
            Dialogs::clearRecorded();
            for (const char* a : {"a", "b", "c"}) Dialogs::queuePassword(QString::fromLatin1(a));
            // Three wrong answers: unlock fails after four messages, the first containing 设置了密码,
            // the second the retry prompt and the last 密码错误.
            QVERIFY(!PasswordGate::unlock(session));
            const QStringList said = Dialogs::recordedMessages();
            QCOMPARE(said.size(), 4);
            QVERIFY2(said[0].contains(QStringLiteral("设置了密码")) && said[1].contains(QStringLiteral("密码错误，请重新输入")),
                     qPrintable(said.join(u'|')));
            QVERIFY2(said[3].contains(QStringLiteral("密码错误")), qPrintable(said[3]));
        }
        {
            Session session(path);
            Dialogs::clearRecorded();
            Dialogs::queuePassword(std::nullopt); // 取消
            // A cancelled prompt also fails, and the last message contains 需要密码.
            QVERIFY(!PasswordGate::unlock(session));
            QVERIFY(Dialogs::recordedMessages().last().contains(QStringLiteral("需要密码")));
        }
        {
            Session session(path);
            // One wrong answer and then the right one: unlock succeeds, the connection uses pw,
            // and kqk's two rows can be read.
            Dialogs::queuePassword(QStringLiteral("x"));
            Dialogs::queuePassword(QStringLiteral("pw"));
            QVERIFY(PasswordGate::unlock(session));
            QCOMPARE(session.db().password(), QByteArray("pw"));
            QCOMPARE(session.db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), 2);
        }
        // Resets the password source and what is remembered for the path; both are kept by
        // Passwords outside any Session.
        Passwords::setSource({});
        Passwords::remember(path, {});
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
