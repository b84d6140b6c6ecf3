/*
 * Drives the main window, the make-up window and the message dialogs through Qt Test, using mouse
 * clicks, emitted signals and menu actions, and checks the results both on screen and in the file.
 * init sets the date locale to zh_CN and builds a fresh WindowFixture file for each test, with
 * five punches of 213 over two days, one of 214 and two slot rows; cleanup restores the system
 * locale. Each test opens its own Session on the fixture's path and a MainWindow over it, and
 * makes the secondary windows before showing. storedText reads one value from the file through
 * m_fixture->open(), so the checks see what was posted rather than what a grid holds.
 */
#include "widgets/dialogs.h"
#include "store/backup.h"
#include <QDir>
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "review/gui/makeupwindow.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "windowfixture.h"
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QApplication>
#include <QTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

class TestReviewGui : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Set before any date is shown, so days format as '2010/11/1' in the checks below.
        DateTexts::setLocale(QLocale(QStringLiteral("zh_CN")));
        m_fixture = std::make_unique<WindowFixture>();
        auto db = m_fixture->open();
        // 213's 12:05 row (迟到, shi '-1') is the hand-marked one that draws red. 11-01 has three
        // punches of 213 and 11-02 has two, so choosing 213 shows five rows in time order.
        db->exec(QStringLiteral(
            "insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr,shi) values "
            "('行政部','张三','213','2010-11-01 07:55:00','正常',1,'2010/11/1',null),"
            "('行政部','张三','213','2010-11-01 12:05:00','迟到',5,'2010/11/1','-1'),"
            "('行政部','张三','213','2010-11-01 17:00:00','未打卡',1,'2010/11/1',null),"
            "('行政部','张三','213','2010-11-02 07:58:00','正常',1,'2010/11/2',null),"
            "('行政部','张三','213','2010-11-02 17:35:00','正常',1,'2010/11/2',null),"
            "('导医组','李四','214','2010-11-01 08:00:00','正常',1,'2010/11/1',null)"));
        db->exec(QStringLiteral("insert into dksjszk (bcm,dkc,dksj) values ('白班','1/2','8:00'),('白班','2/2','17:30')"));
    }

    void cleanup() { DateTexts::setLocale(QLocale::system()); }

    void gridColoursClickAndMenu()
    {
        Session session(m_fixture->path());
        MainWindow w(session);
        createSecondaryWindows(w.windows(), session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        chooseEmployee(w, "213");
        GridView* grid = w.punchGrid();
        QCOMPARE(grid->model()->rowCount(), 5);

        // Clicking column 3 of row 0 (the 11-01 07:55 punch) chooses its day, which becomes both
        // the highlight and the selection's day.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 3)).center());
        QCOMPARE(session.highlightDay(), QStringLiteral("2010/11/1"));
        QCOMPARE(session.selection().day, QStringLiteral("2010/11/1"));
        const QColor teal(0, 128, 128), red(255, 0, 0);
        // Row 2 (11-01 17:00) is on the highlighted day and is teal. Row 1 is on that day too but
        // keeps its red hand mark, and row 3 (11-02) has no background.
        QCOMPARE(grid->rowBackground(2), std::optional<QColor>(teal));
        QCOMPARE(grid->rowBackground(1), std::optional<QColor>(red)); // red wins on the teal day
        QCOMPARE(grid->rowBackground(3), std::optional<QColor>());
        // Drawn across the row, beside the text (the last cell of each row).
        const QImage shot = grid->viewport()->grab().toImage();
        auto pixelBeside = [&](int row) {
            const QRect r = grid->visualRect(grid->model()->index(row, 5));
            // Sampled three pixels in from the right edge of the last column, at mid-height.
            return QColor(shot.pixel(r.right() - 3, r.center().y()));
        };
        QCOMPARE(pixelBeside(2), teal);
        QCOMPARE(pixelBeside(1), red);
        QCOMPARE(pixelBeside(3), QColor(Qt::black));
        WindowFixture::keepScreenshot(&w, QStringLiteral("review-grid"));

        // A title click sorts, but chooses no day.
        session.selection().day.clear();
        // Emitted directly, as a click on the title of column 3 (dksj) would do; the first click
        // sorts newest first and leaves the highlight as it was.
        emit grid->horizontalHeader()->sectionClicked(3);
        QCOMPARE(session.punchList().sortSpec(), QStringLiteral("dksj DESC"));
        QCOMPARE(session.highlightDay(), QStringLiteral("2010/11/1"));
        QVERIFY(session.selection().day.isEmpty());
        // Sorting back restores the order from init, so row 0 is again the 07:55 punch for the
        // menu action below.
        emit grid->horizontalHeader()->sectionClicked(3); // back to oldest first

        const QList<QAction*> items = w.punchMenu()->actions();
        // An empty caption marks a separator, so the indexes below count separators: &2 is index 2
        // and &6 is index 8.
        const QStringList captions{"&0.取消本条分析", "&1.正常", "&2.迟到", "&3.早退", "", "&4.删除", "",
                                   "&5.未打卡", "&6.补卡", "", "&7.本日分析不对", "&8.本日打卡正常", "",
                                   "&9.取消此人所有分析"};
        QCOMPARE(items.size(), captions.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
            QCOMPARE(items[i]->text(), captions[i]);
        }

        // "&2" on the clicked (first) row turns it red.
        items[2]->trigger();
        QCOMPARE(grid->rowBackground(0), std::optional<QColor>(red));
        // The action stores bz 迟到 with shi '-1', the hand mark that turns row 0 red.
        QCOMPARE(storedText("select bz||shi from kqk where dksj='2010-11-01 07:55:00'"), QStringLiteral("迟到-1"));

        // A typed punch time that does not read is refused with a message; nothing is posted.
        auto* model = grid->gridModel();
        // November has no 31st, so setData refuses the text, records one message quoting it and
        // leaves nothing pending in the punch list.
        QVERIFY(!model->setData(model->index(3, 3), QStringLiteral("2010/11/31 8:00")));
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().contains(QStringLiteral("2010/11/31 8:00")));
        QVERIFY(!session.punchList().hasPendingChanges());
        // A readable time is accepted; clicking row 4 leaves row 3, which posts the edit to the
        // file.
        QVERIFY(model->setData(model->index(3, 3), QStringLiteral("2010/11/2 8:01")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(4, 1)).center());
        QCOMPARE(storedText("select count(*) from kqk where dksj='2010-11-02 08:01:00'"), QStringLiteral("1"));
        QCOMPARE(storedText("select count(*) from kqk where dksj like '2010-11-31%'"), QStringLiteral("0"));
    }

    void makeupWindow()
    {
        Session session(m_fixture->path());
        MainWindow w(session);
        auto* makeUp = shownWithMakeUp(w);
        QVERIFY(makeUp);
        QCOMPARE(makeUp->windowTitle(), QStringLiteral("补卡"));
        // Built from today's date through DateTexts, so it matches the label under the zh_CN
        // locale set in init.
        const QString today = DateTexts::formatDate(
            DateTime::fromParts(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day()));
        QCOMPARE(makeUp->calendar()->selectedDate(), QDate::currentDate());
        QCOMPARE(makeUp->dateLabel()->text(), today);

        // "&6" on a punch of 2 November moves the calendar, not the label.
        chooseEmployee(w, "213");
        GridView* grid = w.punchGrid();
        // Row 3 is the 11-02 07:58 punch, and actions()[8] is &6 by the caption list in
        // gridColoursClickAndMenu.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 3)).center());
        w.punchMenu()->actions()[8]->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(makeUp));
        // The calendar follows the punch's day, while the label keeps today; the label moves only
        // on the click handled below.
        QCOMPARE(makeUp->calendar()->selectedDate(), QDate(2010, 11, 2));
        QCOMPARE(makeUp->dateLabel()->text(), today);
        QCOMPARE(makeUp->slotGrid()->model()->rowCount(), 2); // the slot data set was opened on show

        // Choosing an employee here chooses it in the main window too.
        const int row214 = employeeRow(session, "214");
        makeUp->employeeGrid()->setCurrentIndex(makeUp->employeeGrid()->model()->index(row214, 1));
        QCOMPARE(w.employeeGrid()->currentIndex().row(), row214);
        QCOMPARE(session.selection().employeeNo, QStringLiteral("214"));
        // 214 has one punch in init.
        QCOMPARE(w.punchGrid()->model()->rowCount(), 1);
        // Slot row 1 is 2/2 at 17:30, so the make-up punch below is entered at 17:30.
        makeUp->slotGrid()->setCurrentIndex(makeUp->slotGrid()->model()->index(1, 0));
        QCOMPARE(makeUp->slotTimeLabel()->text(), QStringLiteral("17:30"));
        QCOMPARE(makeUp->nameLabel()->text(), QStringLiteral("李四"));
        QCOMPARE(makeUp->numberLabel()->text(), QStringLiteral("214"));

        // A user click on a day moves the label; the button enters the punch on it.
        makeUp->calendar()->setSelectedDate(QDate(2010, 11, 30));
        emit makeUp->calendar()->clicked(QDate(2010, 11, 30));
        QCOMPARE(makeUp->dateLabel()->text(), QStringLiteral("2010/11/30"));
        QTest::mouseClick(makeUp->makeUpButton(), Qt::LeftButton);
        // No recorded message means the entry was accepted, and 214 now shows two punches.
        QCOMPARE(Dialogs::recordedMessages(), QStringList());
        QCOMPARE(w.punchGrid()->model()->rowCount(), 2);
        // The concatenation checks department, name, number, bz, js 0 and nyr in one value.
        QCOMPARE(storedText("select bm||xm||ygbh||bz||js||nyr from kqk where dksj='2010-11-30 17:30:00'"),
                 QStringLiteral("导医组李四214补卡02010/11/30"));
        WindowFixture::keepScreenshot(makeUp, QStringLiteral("makeup-window"));

        // Without a slot row the button is refused with a message.
        session.slotSet().close();
        QTest::mouseClick(makeUp->makeUpButton(), Qt::LeftButton);
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QCOMPARE(w.punchGrid()->model()->rowCount(), 2);
    }

    // Names, numbers and file names come from outside files: markup in them
    // shows as typed, never as an image or a link.
    void markupShowsAsTyped()
    {
        // Bound as parameters, so the markup reaches the file exactly as typed; the department
        // carries a link tag as well.
        const QString name = QStringLiteral("<img src=\"/tmp/tv-no-such.png\">"), number = QStringLiteral("<b>9</b>");
        m_fixture->open()->exec(QStringLiteral("insert into kqk (bm,xm,ygbh,dksj,nyr) values ('<a href=\"x\">部</a>',?1,?2,"
                                               "'2010-11-03 08:00:00','2010/11/3')"),
                                {{QStringLiteral("?1"), name}, {QStringLiteral("?2"), number}});
        Session session(m_fixture->path());
        MainWindow w(session);
        auto* makeUp = shownWithMakeUp(w);
        QVERIFY(makeUp);
        // In makeupWindow the &6 action shows the make-up window, so here it is shown explicitly.
        makeUp->show();
        QVERIFY(QTest::qWaitForWindowExposed(makeUp));
        const int row = employeeRow(session, "<b>9</b>");
        QVERIFY(row >= 0);
        makeUp->employeeGrid()->setCurrentIndex(makeUp->employeeGrid()->model()->index(row, 1));
        makeUp->slotGrid()->setCurrentIndex(makeUp->slotGrid()->model()->index(0, 0));
        // Every label that shows outside text uses plain text, so tags appear as characters.
        for (QLabel* l : {makeUp->nameLabel(), makeUp->numberLabel(), makeUp->slotTimeLabel(), makeUp->dateLabel()})
            QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(makeUp->nameLabel()->text(), name);
        QCOMPARE(makeUp->numberLabel()->text(), number);
        // A long name is cut at its own edge: the number and the button stay clear.
        QVERIFY(makeUp->nameLabel()->geometry().right() < makeUp->numberLabel()->x());
        QVERIFY(makeUp->numberLabel()->geometry().right() < makeUp->makeUpButton()->x());
        WindowFixture::keepScreenshot(makeUp, QStringLiteral("makeup-window-markup"));

        // A message naming a file, and the sheet chooser's prompt.
        const QString message = QStringLiteral("无法导入“<i>a</i>.xlsx”：<img src=\"x.png\">");
        // With scripting off, Dialogs opens real modal boxes. Each zero-delay timer fires inside
        // that box's event loop, where it reads the active modal widget and then closes it.
        Dialogs::setScripted(false);
        QString shown;
        Qt::TextFormat format = Qt::RichText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is active, shown stays empty and the comparison below fails.
            if (!box) return;
            shown = box->text();
            format = box->textFormat();
            box->accept();
        });
        Dialogs::showError(&w, message);
        QStringList labels;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Only plain-text labels are collected, so matching the message also shows that the
            // prompt label is plain text.
            for (QLabel* l : dialog->findChildren<QLabel*>())
                if (l->textFormat() == Qt::PlainText) labels << l->text();
            dialog->reject();
        });
        Dialogs::chooseItem(&w, QStringLiteral("选择工作表"), message, {QStringLiteral("<b>Sheet1</b>")});
        // Restored before the checks, because a failing QCOMPARE returns from the test at once.
        Dialogs::setScripted(true);
        QCOMPARE(shown, message);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(labels, QStringList{message});
    }

    void deleteEmployeeAsksFirst()
    {
        Session session(m_fixture->path());
        MainWindow w(session);
        createSecondaryWindows(w.windows(), session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        chooseEmployee(w, "213");
        // The first action of the employee menu removes the chosen employee.
        QAction* remove = w.employeeMenu()->actions().first();
        // The queued answer is taken by the next confirmation; false declines it.
        Dialogs::queueConfirm(false);
        remove->trigger();
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        const QString question = Dialogs::recordedMessages().first();
        // The question must name the employee, the count of 213's five punches with spaces around
        // it, and the backup folder.
        QVERIFY2(question.contains(QStringLiteral("张三")) && question.contains(QStringLiteral("213")) &&
                     question.contains(QStringLiteral(" 5 ")) && question.contains(Backup::folderFor(m_fixture->path())),
                 qPrintable(question));
        // Declining leaves all six punches and writes no backup file.
        QCOMPARE(storedText("select count(*) from kqk"), QStringLiteral("6"));
        const QDir backups(Backup::folderFor(m_fixture->path()));
        QVERIFY(backups.entryList({QStringLiteral("kq-*.mdb")}, QDir::Files).isEmpty());
        Dialogs::queueConfirm(true);
        remove->trigger();
        // Confirming removes 213's five punches, leaves 214's one and writes one kq-*.mdb backup
        // first.
        QCOMPARE(storedText("select count(*) from kqk"), QStringLiteral("1"));
        QCOMPARE(backups.entryList({QStringLiteral("kq-*.mdb")}, QDir::Files).size(), 1);
        QCOMPARE(w.employeeGrid()->model()->rowCount(), 1);
        // The punch list moves on to 214, the only employee left.
        QCOMPARE(session.punchList().text("ygbh"), QStringLiteral("214"));
    }

private:
    // The main window shown with its secondary windows made; their make-up
    // window, or nothing when the main window did not show.
    static MakeUpWindow* shownWithMakeUp(MainWindow& w)
    {
        createSecondaryWindows(w.windows(), w.session());
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) return nullptr;
        return qobject_cast<MakeUpWindow*>(w.windows().makeUp);
    }
    // Returns the row of the first employee entry whose ygbh equals the text, or -1 when none
    // does.
    static int employeeRow(Session& session, const char* ygbh)
    {
        DataSet& e = session.employeeList();
        for (int i = 0; i < e.recordCount(); ++i)
            if (e.valueAt(i, e.fieldIndex("ygbh")).toText() == QLatin1String(ygbh)) return i;
        return -1;
    }
    // QVERIFY and QCOMPARE here return only from this helper, so the calling test goes on after a
    // failure.
    static void chooseEmployee(MainWindow& w, const char* ygbh)
    {
        const int row = employeeRow(w.session(), ygbh);
        QVERIFY(row >= 0);
        w.employeeGrid()->setCurrentIndex(w.employeeGrid()->model()->index(row, 0));
        QCOMPARE(w.session().selection().employeeNo, QLatin1String(ygbh));
    }
    QString storedText(const char* sql) { return m_fixture->open()->scalar(QLatin1String(sql)).toText(); }

    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(TestReviewGui)
#include "test_review_gui.moc"
