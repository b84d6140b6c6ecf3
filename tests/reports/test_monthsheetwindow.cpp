/*
 * Drives the month sheet window inside the running main window over a fixture database. init
 * writes the November month plus the 白班 punch times into a fresh WindowFixture database, opens a
 * Session on it, builds the main window and its secondary windows, and opens the month sheet
 * through toolbar button 10. cleanup tears these down in reverse order. Tests act through the
 * window's accessors and slots and answer dialogs in one of two ways: queued answers in Dialogs,
 * or a zero-delay timer that handles the modal dialog once it is showing. Results are read back
 * from the model, the session's database and the main window.
 */
#include "pdftools.h"
#include "sheetfixture.h"
#include "widgets/dialogs.h"
#include "app/mainwindow.h"
#include "widgets/gridview.h"
#include "session/session.h"
#include "reports/gui/monthsheetmodel.h"
#include "reports/gui/monthsheetwindow.h"
#include "review/gui/leavedialog.h"
#include "review/gui/leavelistdialog.h"
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTimer>
#include <QSpinBox>
#include "session/overtimesettings.h"
#include "store/database.h"
#include "windowfixture.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

class TestMonthSheetWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        {
            // The braces end db's life before the Session opens the file at the fixture's path.
            auto db = m_fixture->open();
            insertSheetMonth(*db);
            // These two times for 白班 are the choices the bulk make-up dialog offers; the first,
            // 8:00, reappears in its confirmation message.
            db->exec(QStringLiteral("insert into dksjszk (bcm,dkc,dksj) values ('白班','1/2','8:00'),('白班','2/2','17:30')"));
        }
        m_session = std::make_unique<Session>(m_fixture->path());
        m_main = std::make_unique<MainWindow>(*m_session);
        createSecondaryWindows(m_main->windows(), *m_session);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        // Button 10 opens the month sheet window, which is then fetched from windows().monthSheet
        // and checked to be the right type.
        m_main->toolbarButton(10)->click();
        m_w = qobject_cast<MonthSheetWindow*>(m_main->windows().monthSheet);
        QVERIFY(m_w);
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }

    // The main window was built on *m_session and the session on the fixture's file, so they are
    // released main window first, fixture last.
    void cleanup()
    {
        m_main.reset();
        m_session.reset();
        m_fixture.reset();
        Dialogs::setScripted(false);
    }

    void opensOnTheLatestMonthWithTheEmployeeColumnsFrozen()
    {
        QCOMPARE(m_w->windowTitle(), QStringLiteral("考勤月报"));
        // The sheet opens on November 2010, since the missed punch timed December 1st does not
        // make December the latest month.
        QCOMPARE(m_w->monthPicker()->date(), QDate(2010, 11, 1));
        QComboBox* dept = m_w->departmentBox();
        // "全部" plus the two departments.
        QCOMPARE(dept->count(), 3);
        QCOMPARE(dept->itemText(0), QStringLiteral("全部"));
        MonthSheetModel* model = m_w->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->columnCount(), 3 + 30 + 9 + 3); // no leave: the nine types hidden
        // Both views share one model. The frozen view shows only the three employee columns and
        // the day view everything else, which keeps the names fixed while the days scroll.
        for (int c = 0; c < model->columnCount(); ++c) {
            QCOMPARE(m_w->frozenView()->isColumnHidden(c), c >= 3);
            QCOMPARE(m_w->dayView()->isColumnHidden(c), c < 3);
        }
        // Row 1 is 张三 and the column is November 2nd, whose marks and tooltip the unit tests also
        // check.
        const QModelIndex late = model->index(1, MonthSheetModel::FirstDayColumn + 1);
        QCOMPARE(late.data().toString(), QStringLiteral("迟缺"));
        QVERIFY(late.data(Qt::ToolTipRole).toString().contains(QStringLiteral("迟到")));
        // FirstDayColumn + 6 is November 7th 2010, a Sunday, so the cell is painted in the
        // rest-day colour.
        const QModelIndex sunday = model->index(1, MonthSheetModel::FirstDayColumn + 6);
        QCOMPARE(sunday.data(Qt::BackgroundRole).value<QColor>(), QColor::fromRgb(MonthSheet::RestDayRgb));
        QVERIFY(m_w->findChild<QLabel*>(QStringLiteral("legend"))->text().contains(QStringLiteral("旷 工作日无记录")));
        // The button bar covers nothing of the grid.
        for (QPushButton* b : {m_w->printButton(), m_w->exportPdfButton(), m_w->exportXlsxButton()}) {
            QVERIFY(b->isVisible());
            QVERIFY(!b->geometry().intersects(m_w->dayView()->geometry()));
            QVERIFY(!b->geometry().intersects(m_w->frozenView()->geometry()));
        }
        WindowFixture::keepScreenshot(m_w, QStringLiteral("monthsheet-window"));

        // Index 2 is 行政部, after 全部 and 导医组, and choosing it recomputes the sheet for that
        // department alone.
        dept->setCurrentIndex(2);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->sheet().title(), QStringLiteral("考勤月报 2010年11月 行政部"));
    }

    void theDayTitleMenuSetsRestDaysAndWorkdays()
    {
        const QStringList actions{m_w->dayMenu()->actions()[0]->text(), m_w->dayMenu()->actions()[1]->text()};
        QCOMPARE(actions, QStringList({QStringLiteral("设为休息日"), QStringLiteral("设为工作日")}));
        // November 9th 2010 is a Tuesday on which 张三 has no record, hence 旷.
        const int ninth = MonthSheetModel::FirstDayColumn + 8;
        QCOMPARE(m_w->model()->index(1, ninth).data().toString(), QStringLiteral("旷"));
        // Making it a rest day empties the mark; isRestDay takes the zero-based day, so 8 is the
        // 9th.
        m_w->setDayKind(ninth, false);
        QCOMPARE(m_w->model()->index(1, ninth).data().toString(), QString());
        QVERIFY(m_w->model()->sheet().isRestDay(8));
        m_w->setDayKind(ninth, true);
        QCOMPARE(m_w->model()->index(1, ninth).data().toString(), QStringLiteral("旷"));
    }

    void bulkMakeupOverTheSelectedCells()
    {
        QCOMPARE(m_w->cellMenu()->actions()[0]->text(), QStringLiteral("批量补卡…"));
        const qint64 before = m_session->db().scalar(QStringLiteral("select count(*) from kqk")).toInt();
        auto* sel = m_w->dayView()->selectionModel();
        // Two days for two employees select four cells, one make-up record each.
        for (int day : {9, 10})
            for (int row : {1, 2})
                sel->select(m_w->model()->index(row, MonthSheetModel::FirstDayColumn + day - 1), QItemSelectionModel::Select);

        // Refused during an analysis run: nothing asked, nothing entered.
        m_session->setAnalysing(true);
        // With the session analysing, the click only shows the refusal message; no dialog answer
        // is consumed.
        m_w->bulkMakeupClick();
        m_session->setAnalysing(false);
        QCOMPARE(m_session->db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), before);
        QVERIFY(Dialogs::recordedMessages().join(u'\n').contains(QStringLiteral("正在分析数据")));

        Dialogs::clearRecorded();
        // Choice 0 picks the first punch time, 8:00, and the confirmation is then answered yes.
        Dialogs::queueChoice(0);
        Dialogs::queueConfirm(true);
        m_w->bulkMakeupClick();
        QVERIFY2(Dialogs::recordedMessages().join(u'\n').contains(QStringLiteral("将按 8:00 录入 4 条补卡记录")),
                 qPrintable(Dialogs::recordedMessages().join(u'\n')));
        QCOMPARE(m_session->db().scalar(QStringLiteral("select count(*) from kqk")).toInt(), before + 4);
        // Row 2 on the 10th now shows ·, an entered make-up punch that has not been counted yet.
        QCOMPARE(m_w->model()->index(2, MonthSheetModel::FirstDayColumn + 9).data().toString(), QStringLiteral("·"));
    }

    // "登记请假…" over two runs of days of one person and a day of another;
    // "请假记录" removes; the punch grid tells the clicked day's leave.
    void leaveOverTheSelectedCellsAndItsList()
    {
        QCOMPARE(m_w->cellMenu()->actions()[1]->text(), QStringLiteral("登记请假…"));
        auto* sel = m_w->dayView()->selectionModel();
        // 张三's 15th and 16th are adjacent and form one run, so four cells give three leave
        // entries: 213 on the 2nd, 213 on the 15th–16th and 214 on the 17th.
        for (auto [row, day] : {std::pair{1, 2}, {1, 15}, {1, 16}, {2, 17}})
            sel->select(m_w->model()->index(row, MonthSheetModel::FirstDayColumn + day - 1), QItemSelectionModel::Select);
        m_session->setAnalysing(true);
        m_w->registerLeaveClick();
        m_session->setAnalysing(false);
        QVERIFY(Dialogs::recordedMessages().join(u'\n').contains(QStringLiteral("正在分析数据")));
        QVERIFY(LeaveBook::entries(m_session->db()).empty());

        bool asked = false;
        // Queued before the click: registerLeaveClick blocks in the dialog's modal loop, and the
        // timer fires inside it. QVERIFY there returns only from the lambda, so asked is checked
        // after the click to catch a dialog that never appeared.
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<LeaveDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            asked = true;
            // Half days only for single days: here one run is two days long.
            QVERIFY(!d->halfGroup()->button(1)->isEnabled());
            WindowFixture::keepScreenshot(d, QStringLiteral("leave-dialog"));
            // Type index 1 is the one that shows as 病 in the cells and 病假 in the totals.
            d->typeBox()->setCurrentIndex(1);
            d->noteEdit()->setText(QStringLiteral("住院"));
            d->accept();
        });
        m_w->registerLeaveClick();
        QVERIFY(asked);
        const std::vector<LeaveEntry> entries = LeaveBook::entries(m_session->db());
        QCOMPARE(entries.size(), size_t(3));
        QCOMPARE(entries[0].ygbh, QStringLiteral("213"));
        QCOMPARE(entries[1].from, QDate(2010, 11, 15));
        QCOMPARE(entries[1].to, QDate(2010, 11, 16));
        QCOMPARE(entries[2].ygbh, QStringLiteral("214"));
        QCOMPARE(entries[2].note, QStringLiteral("住院"));
        for (auto [row, day] : {std::pair{1, 2}, {1, 15}, {1, 16}, {2, 17}})
            QCOMPARE(m_w->model()->index(row, MonthSheetModel::FirstDayColumn + day - 1).data().toString(), QStringLiteral("病"));
        const int totals = MonthSheetModel::FirstDayColumn + 30;
        // Only leave types in use get a total column, so 病假 is the single one of the nine shown.
        QCOMPARE(m_w->model()->columnCount(), totals + int(LeaveFirst) + 1 + 3); // 病假 alone of the nine, the hours
        QCOMPARE(m_w->model()->headerData(totals + LeaveFirst, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("病假"));
        // 张三 is on leave on the 2nd, 15th and 16th, three days.
        QCOMPARE(m_w->model()->index(1, totals + LeaveFirst).data().toDouble(), 3.0);
        WindowFixture::keepScreenshot(m_w, QStringLiteral("monthsheet-leave"));

        // The double-click selects 张三 on the 2nd in the main window; clicking column 3 of the
        // punch grid then shows that day's leave note.
        emit m_w->dayView()->doubleClicked(m_w->model()->index(1, MonthSheetModel::FirstDayColumn + 1));
        emit m_main->punchGrid()->cellClicked(m_main->punchGrid()->currentIndex().row(), 3);
        QVERIFY(m_main->leaveNote()->isVisible());
        QVERIFY2(m_main->leaveNote()->text().contains(QStringLiteral("2010-11-02 请假：病假")), qPrintable(m_main->leaveNote()->text()));
        // Another employee chosen: the note was about the day clicked before.
        emit m_w->dayView()->doubleClicked(m_w->model()->index(2, MonthSheetModel::FirstDayColumn + 1));
        QVERIFY(!m_main->leaveNote()->isVisible());

        // Runs inside the leave list's modal loop. Row 0 is 张三's entry for the 2nd, and removing
        // it needs the queued confirmation.
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<LeaveListDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->model()->rowCount(), 3);
            QCOMPARE(d->model()->index(0, 2).data().toString(), QStringLiteral("张三"));
            WindowFixture::keepScreenshot(d, QStringLiteral("leave-list"));
            d->view()->selectRow(0);
            Dialogs::queueConfirm(true);
            d->removeButton()->click();
            QCOMPARE(d->model()->rowCount(), 2);
            d->reject();
        });
        m_w->leaveListClick();
        QCOMPARE(LeaveBook::entries(m_session->db()).size(), size_t(2));
        // With the leave on the 2nd removed, the cell falls back to its punch marks.
        QCOMPARE(m_w->model()->index(1, MonthSheetModel::FirstDayColumn + 1).data().toString(), QStringLiteral("迟缺"));
    }

    // The overtime settings on the toolbar: stored, and the sheet made again.
    void overtimeSettingsOnTheToolbar()
    {
        QCOMPARE(m_w->overtimeThresholdBox()->value(), 30);
        QCOMPARE(m_w->overtimeUnitBox()->value(), 30);
        // Each box change is stored in the settings and recomputes the sheet straight away.
        m_w->overtimeUnitBox()->setValue(15);
        QCOMPARE(OvertimeSettings::read(m_session->db()).unitMinutes, 15);
        QCOMPARE(m_w->model()->sheet().overtime().unitMinutes, 15);
        m_w->overtimeThresholdBox()->setValue(601); // clamped by the box
        // The box stops at 600, so 601 stores 600.
        QCOMPARE(OvertimeSettings::read(m_session->db()).thresholdMinutes, 600);
        // Changed by another program: the next sheet made shows it in the boxes.
        OvertimeSettings::store(m_session->db(), {45, 5});
        // recompute rereads the stored settings and sets the boxes to them.
        m_w->recompute();
        QCOMPARE(m_w->overtimeThresholdBox()->value(), 45);
        QCOMPARE(m_w->overtimeUnitBox()->value(), 5);
        WindowFixture::keepScreenshot(m_w, QStringLiteral("monthsheet-overtime"));
    }

    void doubleClickSelectsTheEmployeeAndDayInTheMainWindow()
    {
        // Row 1 on FirstDayColumn + 2 is 213 on November 3rd.
        emit m_w->dayView()->doubleClicked(m_w->model()->index(1, MonthSheetModel::FirstDayColumn + 2));
        QCOMPARE(m_session->employeeList().text(QStringLiteral("ygbh")), QStringLiteral("213"));
        QCOMPARE(m_session->punchList().text(QStringLiteral("nyr")), QStringLiteral("2010-11-03"));
        // The punch grid's current row follows the session's punch list.
        QCOMPARE(m_main->punchGrid()->currentIndex().row(), m_session->punchList().currentRow());
    }

    void exportsAndPrintsTheSheetAsShown()
    {
        // The PDF name has no extension, and the writer appends ".pdf" to it.
        const QString pdf = m_fixture->filePath(QStringLiteral("sheet")), xlsx = m_fixture->filePath(QStringLiteral("sheet.xlsx"));
        Dialogs::queueFileName(pdf);
        m_w->exportPdfButton()->click();
        QVERIFY(m_w->isExporting() && !m_w->exportPdfButton()->isEnabled()); // written beside the window
        // Blocks until the export running beside the window has finished.
        m_w->waitForExport();
        QVERIFY(QFile::exists(pdf + QStringLiteral(".pdf")));
        QCOMPARE(pdfPages(pdf + QStringLiteral(".pdf")), 1);
        keepPagesAsPng(pdf + QStringLiteral(".pdf"), QStringLiteral("monthsheet-window-export"));
        Dialogs::queueFileName(xlsx);
        m_w->exportXlsxButton()->click();
        m_w->waitForExport();
        QVERIFY(QFile::exists(xlsx));
        // "停止" leaves no file, whole or half written.
        const QString stopped = m_fixture->filePath(QStringLiteral("stopped.pdf"));
        Dialogs::clearRecorded();
        Dialogs::queueFileName(stopped);
        m_w->exportPdfButton()->click();
        // Stop is clicked while the export is still running.
        m_w->exportStopButton()->click();
        m_w->waitForExport();
        QVERIFY(!QFile::exists(stopped));
        // A stopped export reports nothing to the user.
        QVERIFY(Dialogs::recordedMessages().isEmpty());

        const QString printed = m_fixture->filePath(QStringLiteral("printed.pdf"));
        // The factory hands the print button a printer that writes a PDF file, so the printed page
        // can be checked like an export.
        m_w->setPrinterSource([printed] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(printed);
            return p;
        });
        m_w->printButton()->click();
        m_w->waitForExport();
        QCOMPARE(pdfPages(printed), 1);
        // Under zh_CN the CJK face maps some glyphs back to radicals (⽉ for 月); NFKC undoes
        // those, not the simplified ones (⻚ for 页), so the page line is checked by its other words.
        const QString text = pdfText(printed).normalized(QString::NormalizationForm_KC);
        QVERIFY2(text.contains(QStringLiteral("考勤月报 2010年11月")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("共 1")), qPrintable(text));
        const auto words = pdfWords(printed);
        QVERIFY(!words.empty());
        double right = 0;
        // Word boxes are in points, so the 210 mm bound is converted with PointsPerMm before
        // comparing.
        for (const PdfWord& w : words) right = std::max(right, w.xMax);
        QVERIFY2(right > 210 * PointsPerMm, "landscape: text beyond a portrait page's width");
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_main;
    // Not owned: it points at the window the main window keeps in windows().monthSheet.
    MonthSheetWindow* m_w = nullptr;
};

QTEST_MAIN(TestMonthSheetWindow)
#include "test_monthsheetwindow.moc"
