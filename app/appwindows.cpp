/*
 * Builds the hidden secondary windows, each owned by the main window, and brings a window forward
 * on request. The statistics window supplies the anomaly totals and attendance days that the two
 * report objects read, so it is created before them and then handed both.
 */
#include "app/appwindows.h"
#include "widgets/dialogs.h"
#include "app/mainwindow.h"
#include "help/gui/helpwindow.h"
#include "archive/gui/archivequerywindow.h"
#include "reports/attendancereport.h"
#include "reports/gui/monthsheetwindow.h"
#include "reports/gui/statisticswindow.h"
#include "reports/anomalyreport.h"
#include "review/gui/makeupwindow.h"
#include "review/employeedayselection.h"
#include "settings/gui/shiftsettingswindow.h"

void showWindow(QWidget* w)
{
    if (!w) return;
    // Clearing only the minimized bit restores a minimized window and keeps a maximized one
    // maximized.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void createSecondaryWindows(AppWindows& w, Session& session)
{
    QWidget* owner = w.mainWindow;
    w.shiftSettings = new ShiftSettingsWindow(session, owner);
    w.makeUp = new MakeUpWindow(session, owner);
    auto* statistics = new StatisticsWindow(session, owner);
    w.statistics = statistics;
    auto* anomalyReport = new AnomalyReport(statistics->anomalyTotals(), owner);
    w.anomalyReport = anomalyReport;
    auto* attendanceReport = new AttendanceReport(statistics->attendanceDays(), owner);
    w.attendanceReport = attendanceReport;
    statistics->setReports(anomalyReport, attendanceReport);
    w.archiveQuery = new ArchiveQueryWindow(session, owner);
    w.help = new HelpWindow(owner);
    auto* monthSheet = new MonthSheetWindow(session, owner);
    // A pick on the month sheet selects that employee's day in the session, shows any error over
    // the main window, and then brings the main window forward.
    monthSheet->setSelectHandler([&session, main = w.mainWindow](const QString& bm, const QString& xm, const QString& ygbh,
                                                    const QDate& day) {
        guarded(main, [&] { selectEmployeeDay(session, {bm, xm, ygbh, day}); });
        showWindow(main);
    });
    w.monthSheet = monthSheet;
}
