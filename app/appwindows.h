#pragma once
#include <QWidget>

class Session;
class MainWindow;

// The eight windows, created in start-up order: the main window, then hidden
// the settings, make-up, statistics, the two report layouts, query and help.
struct AppWindows {
    MainWindow* mainWindow = nullptr;
    QWidget* shiftSettings = nullptr;
    QWidget* makeUp = nullptr;
    QWidget* statistics = nullptr;
    QObject* anomalyReport = nullptr;
    QObject* attendanceReport = nullptr;
    QWidget* archiveQuery = nullptr;
    QWidget* help = nullptr;
    QWidget* monthSheet = nullptr; // the monthly sheet "考勤月报"
};

// Creates the secondary windows for a created main window.
void createSecondaryWindows(AppWindows& w, Session& session);

// Shows a window modelessly; one already shown comes to the front.
void showWindow(QWidget* w);
