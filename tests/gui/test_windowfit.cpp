// Every window at its designed size over the sample month, analysed: nothing
// covers a grid's rows, every text fits, Qt's own texts speak Chinese.
#include "app/application.h"
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "help/gui/helpwindow.h"
#include "archive/gui/archivequerywindow.h"
#include "reports/gui/statisticswindow.h"
#include "review/gui/makeupwindow.h"
#include "review/makeup.h"
#include "review/gui/punchcolours.h"
#include "review/punchgrid.h"
#include "settings/gui/shiftsettingswindow.h"
#include "store/dataset.h"
#include "lookchecks.h"
#include "windowfixture.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the command-line program in dir and waits at most 120000 ms. It returns true only when the
// program finished in time, did not crash and exited with code 0. A hang, crash or error code
// gives false, and the caller's QVERIFY stops the setup.
bool runCli(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(TV_CLI), args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Maps w's origin into window coordinates, so widgets at different depths can be compared as
// rectangles in one space.
QRect rectIn(QWidget* window, QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// Only these kinds count as covering. A plain container QWidget matches none of the casts, so
// frames that merely enclose a grid are never reported.
bool isControl(QWidget* w)
{
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QCalendarWidget*>(w);
}

// No visible control outside the area lies over the rows it shows.
void expectUncovered(QWidget* window, QWidget* area, QWidget* rows, const char* what)
{
    const QRect shown = rectIn(window, rows);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Skips the area itself and its descendants, such as its viewport and header. It also
        // skips the area's ancestors, which must contain it. Hidden widgets and non-controls are
        // skipped too.
        if (!w->isVisible() || w == area || area->isAncestorOf(w) || w->isAncestorOf(area) || !isControl(w)) continue;
        const QRect r = rectIn(window, w);
        // The message names the offender by object name and class, since many controls have no
        // object name.
        QVERIFY2(!r.intersects(shown), qPrintable(QStringLiteral("%1 covers %2 (%3)")
                                                      .arg(w->objectName(), QString::fromUtf8(what),
                                                           w->metaObject()->className())));
    }
}

void expectGridFits(QWidget* window, GridView* grid)
{
    expectUncovered(window, grid, grid->viewport(), qPrintable(grid->objectName()));
    const QFontMetrics fm(grid->font());
    const QFontMetrics header(grid->horizontalHeader()->font());
    QAbstractItemModel* m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(header.horizontalAdvance(title) + 6 <= grid->columnWidth(c), qPrintable(title));
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->index(r, c).data().toString();
            QVERIFY2(fm.horizontalAdvance(text) + 4 <= grid->columnWidth(c),
                     qPrintable(QStringLiteral("%1: “%2” in %3").arg(grid->objectName(), text).arg(grid->columnWidth(c))));
        }
    }
}

void expectTextsFit(QWidget* window)
{
    const QString clipped = LookChecks::clippedText(window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
}

void expectDisjoint(const QList<QWidget*>& widgets)
{
    const QString overlap = LookChecks::overlapping(widgets);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

void keep(QWidget* w, const char* name) { WindowFixture::keepScreenshot(w, QLatin1String(name)); }

// Strips mnemonic marks: a whole "(&X)" group or a lone '&'. So "是(&Y)" becomes "是" and "&Yes"
// becomes "Yes", and the comparison sees only the words.
QString plain(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))); }

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT
private slots:
    // Builds the shared data once, through the command line in m_dir: import the sample month, add
    // shifts, analyse all, then copy kqk into kqkend. Shifts must be inserted before the analyse
    // step, which would otherwise have no slots to match. One session and main window are then
    // kept for every test.
    void initTestCase()
    {
        // Dialogs stay scripted for the whole run; later tests read them back through
        // recordedMessages and lastSuggestedName.
        Dialogs::setScripted(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(runCli(m_dir.path(), {"import", QStringLiteral(TV_SOURCE_DIR "/samples/2010-11.xls")}));
        WindowFixture::insertSampleShifts(*Database::open(m_dir.filePath(QStringLiteral("kq.mdb"))));
        QVERIFY(runCli(m_dir.path(), {"analyse", "--all"}));
        // The same month in the archive too, for the query window.
        QVERIFY(runCli(m_dir.path(), {"sql", "INSERT INTO kqkend (bm, xm, ygbh, dksj, bz, js, nyr, shi) "
                                             "SELECT bm, xm, ygbh, dksj, bz, js, nyr, shi FROM kqk"}));
        m_session = std::make_unique<Session>(m_dir.filePath(QStringLiteral("kq.mdb")));
        m_main = std::make_unique<MainWindow>(*m_session);
        createSecondaryWindows(m_main->windows(), *m_session);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanupTestCase()
    {
        // The window is built on a reference to the session, so it is destroyed first.
        m_main.reset();
        m_session.reset();
    }

    void standardButtonsSpeakChinese()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        // plain removes the mnemonic, so only the translated word is compared.
        QCOMPARE(plain(box.button(QMessageBox::Ok)->text()), QStringLiteral("确定"));
        QCOMPARE(plain(box.button(QMessageBox::Cancel)->text()), QStringLiteral("取消"));
        QCOMPARE(plain(box.button(QMessageBox::Yes)->text()), QStringLiteral("是"));
        QCOMPARE(plain(box.button(QMessageBox::No)->text()), QStringLiteral("否"));
    }

    void mainWindow()
    {
        MainWindow& w = *m_main;
        QCOMPARE(w.size(), QSize(924, 608)); // widened for the tenth toolbar button
        QVERIFY(m_session->punchList().recordCount() > 0);
        expectGridFits(&w, w.punchGrid());
        expectGridFits(&w, w.employeeGrid());
        expectTextsFit(&w);

        // A title click shows its arrow on that title.
        emit w.punchGrid()->horizontalHeader()->sectionClicked(3);
        QHeaderView* header = w.punchGrid()->horizontalHeader();
        // One title click must show the arrow on column 3. The arrow's direction must match the
        // spec the click produced, DESC or otherwise ASC.
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 3);
        QCOMPARE(header->sortIndicatorOrder(), m_session->punchList().sortSpec().endsWith(QLatin1String("DESC"))
                                                   ? Qt::DescendingOrder : Qt::AscendingOrder);
        // Puts the punch list back in dksj ASC for the tests that follow.
        m_session->punchList().sort(QStringLiteral("dksj ASC"));
        keep(&w, "fit-main-window");
    }

    void punchGridColoursEveryStatus()
    {
        // Visits every punch of every employee. Hand-marked rows are left out. Repeated punches
        // get dimmed text; every other status gets its own background. Only undetermined punches
        // have a tooltip. Any coloured cell keeps a contrast of at least 4.5, and column 3 is
        // never coloured.
        GridView* grid = m_main->punchGrid();
        DataSet& punches = m_session->punchList();
        int coloured = 0;
        for (int e = 0; e < m_session->employeeList().recordCount(); ++e) {
            m_session->employeeList().moveTo(e);
            for (int r = 0; r < punches.recordCount(); ++r) {
                // The mark is read before the hand-marked skip, but used only for rows that pass
                // it.
                const auto mark = PunchGrid::statusMark(*m_session, r);
                const GridView::CellStyle style = grid->cellStyle(r, 4);
                if (PunchGrid::rowMark(*m_session, r) == PunchGrid::RowMark::HandMarked) continue;
                if (mark == PunchGrid::StatusMark::Repeated) QCOMPARE(style.text, PunchColours::dimmedText());
                else QCOMPARE(style.background, PunchColours::statusBackground(mark));
                QCOMPARE(style.toolTip.isEmpty(), mark != PunchGrid::StatusMark::Undetermined);
                if (style.background) {
                    ++coloured;
                    QVERIFY(PunchColours::contrast(*style.text, *style.background) >= 4.5);
                }
                QVERIFY(!grid->cellStyle(r, 3).background); // only the status cell
            }
        }
        // At least one coloured cell, so the loop cannot pass by checking nothing.
        QVERIFY(coloured > 0);
        QVERIFY(PunchColours::contrast(PunchColours::readableTextOn(PunchColours::handMarked()), PunchColours::handMarked()) >= 4.5);
        // Leaves the first employee current, as the later tests expect.
        m_session->employeeList().moveTo(0);
    }

    void settingsWindow()
    {
        auto* w = qobject_cast<ShiftSettingsWindow*>(m_main->windows().shiftSettings);
        showWindow(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (GridView* g : w->findChildren<GridView*>()) expectGridFits(w, g);
        expectTextsFit(w);
        QVERIFY(w->memoLabel()->isVisible());
        // The memo's label must not overlap the memo it names.
        QVERIFY(!w->memoLabel()->geometry().intersects(w->exceptionMemo()->geometry()));
        keep(w, "fit-settings-window");
        w->close();
    }

    void makeupWindowOpensOnTheChosenDayInTimeOrder()
    {
        MainWindow& mainWindow = *m_main;
        DataSet& punches = m_session->punchList();
        // With no day chosen: the employee's latest punch.
        m_session->setHighlightDay(QString());
        DateTime latest;
        for (int r = 0; r < punches.recordCount(); ++r)
            latest = std::max(latest, punches.valueAt(r, punches.fieldIndex(QStringLiteral("dksj"))).toDateTime());
        QCOMPARE(Makeup::openingDay(*m_session), std::optional<DateTime>(latest.datePart()));

        // Chooses the day of the middle row through the grid's cell click, the same way a user
        // picks a day.
        punches.moveTo(punches.recordCount() / 2);
        PunchGrid::cellClick(*m_session);
        const DateTime chosen = punches.dateTime(QStringLiteral("dksj")).datePart();
        auto* w = qobject_cast<MakeUpWindow*>(mainWindow.windows().makeUp);
        mainWindow.showMakeUp();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->calendar()->selectedDate(), QDate(chosen.year(), chosen.month(), chosen.day()));

        DataSet& slotRows = m_session->slotSet();
        int previous = -1;
        for (int r = 0; r < slotRows.recordCount(); ++r) {
            // Slot times read as hours and minutes, so "8:00" gives 480 and "17:30" gives 1050.
            // Each must be no smaller than the one before; previous starts at -1, so the first row
            // always passes.
            const QStringList hm = slotRows.valueAt(r, slotRows.fieldIndex(QStringLiteral("dksj"))).toText().split(u':');
            const int minutes = hm.value(0).toInt() * 60 + hm.value(1).toInt();
            QVERIFY(minutes >= previous);
            previous = minutes;
        }
        expectGridFits(w, w->slotGrid());
        expectGridFits(w, w->employeeGrid());
        expectTextsFit(w);
        expectDisjoint({w->dateLabel(), w->slotTimeLabel(), w->nameLabel(), w->numberLabel(), w->makeUpButton()});

        // The new row stands among the others in time order, and is the current one.
        slotRows.moveTo(0);
        // Enters a make-up punch for the first slot on the chosen day.
        w->enterMakeUp();
        const int col = punches.fieldIndex(QStringLiteral("dksj"));
        for (int r = 1; r < punches.recordCount(); ++r)
            QVERIFY(!(punches.valueAt(r, col).toDateTime() < punches.valueAt(r - 1, col).toDateTime()));
        // The current record is the new row, marked 补卡.
        QCOMPARE(punches.text(QStringLiteral("bz")), QStringLiteral("补卡"));
        keep(w, "fit-makeup-window");
        w->close();
    }

    void statisticsWindow()
    {
        auto* w = qobject_cast<StatisticsWindow*>(m_main->windows().statistics);
        m_main->showStatistics();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The window keeps its designed size and is not stretched by its contents.
        QCOMPARE(w->size(), QSize(581, 480));
        QVERIFY(w->anomalyTotals().recordCount() > 0);
        expectGridFits(w, w->anomalyGrid());
        expectGridFits(w, w->attendanceGrid());
        expectTextsFit(w);
        w->saveAsPdf(); // no file chosen: nothing written
        // Even with no file chosen, the suggested name carries the month of the data shown.
        QCOMPARE(Dialogs::lastSuggestedName(), QStringLiteral("考勤统计-2010-11.pdf"));
        keep(w, "fit-statistics-window");
        w->close();
    }

    void archiveQueryWindow()
    {
        auto* w = qobject_cast<ArchiveQueryWindow*>(m_main->windows().archiveQuery);
        m_main->showArchiveQuery();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->height(), 341);
        QVERIFY(w->width() >= 503);
        w->startDateEdit()->setDate(QDate(2010, 11, 1));
        // A wide end date, so the range takes in every archived row from the copied month on.
        w->endDateEdit()->setDate(QDate(2026, 11, 30));
        w->refresh();
        QVERIFY(w->resultGrid()->model()->rowCount() > 0);
        expectGridFits(w, w->resultGrid());
        expectTextsFit(w);
        keep(w, "fit-query-window");
        w->close();
    }

    void helpWindow()
    {
        QTemporaryDir dir; // not the shipped help file
        HelpWindow help(nullptr, dir.filePath(QStringLiteral("help.txt")));
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QCOMPARE(help.size(), QSize(696, 480));
        // The memo stands as the area: nothing outside it may lie over its viewport.
        expectUncovered(&help, help.helpMemo(), help.helpMemo()->viewport(), "Memo1");
        expectTextsFit(&help);
        keep(&help, "fit-help-window");
        // Cleared, so only the message from openHomePage is counted.
        Dialogs::clearRecorded();
        help.openHomePage(); // no browser here: the address is shown
        const QStringList messages = Dialogs::recordedMessages();
        QCOMPARE(messages.size(), 1);
        // The message must carry the home page's host name, since it is shown in place of a
        // browser.
        QVERIFY(messages.first().contains(QStringLiteral("tallyvane.example.org")));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_main;
};

int main(int argc, char** argv)
{
    Application app(argc, argv); // loads Qt's Chinese texts as the program does
    TestWindowFit test;
    // argc and argv go to qExec, so Qt Test's own options still work.
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowfit.moc"
