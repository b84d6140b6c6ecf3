/*
 * Creates the hidden secondary windows, all parented to the main window, and wires the statistics
 * window to its two report layouts, which read its two queries. A selection in the monthly sheet
 * selects that employee's day in the main window and brings the main window forward.
 */
#include "app/windows.h"
#include "app/dialogs.h"
#include "app/kq.h"
#include "help/KQ_JS.h"
#include "import/cx.h"
#include "reports/TJ_PRT2.h"
#include "reports/monthsheetwindow.h"
#include "reports/tj.h"
#include "reports/tj_prt.h"
#include "review/bk.h"
#include "review/employeedayselection.h"
#include "settings/dksj.h"

void showWindow(QWidget* w)
{
    if (!w) return;
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void createSecondaryWindows(AppWindows& w, Session& session)
{
    QWidget* owner = w.fkq;
    w.fdksj = new Tfdksj(session, owner);
    w.fbk = new Tfbk(session, owner);
    auto* ftj = new Tftj(session, owner);
    w.ftj = ftj;
    auto* ftj_prt = new Tftj_prt(ftj->q_tj1(), owner);
    w.ftj_prt = ftj_prt;
    auto* FTJ_PRT2 = new TFTJ_PRT2(ftj->q_tj2(), owner);
    w.FTJ_PRT2 = FTJ_PRT2;
    ftj->setReports(ftj_prt, FTJ_PRT2);
    w.fcx = new Tfcx(session, owner);
    w.FKQ_JS = new TFKQ_JS(owner);
    auto* fykb = new MonthSheetWindow(session, owner);
    // session is captured by reference, so it must outlive the monthly sheet window.
    fykb->setSelectHandler([&session, main = w.fkq](const QString& bm, const QString& xm, const QString& ygbh,
                                                    const QDate& day) {
        guarded(main, [&] { selectEmployeeDay(session, {bm, xm, ygbh, day}); });
        showWindow(main);
    });
    w.fykb = fykb;
}
