#pragma once
#include <QObject>
#include "store/workcheck.h"
#include <QString>
#include <functional>
#include <vector>

class BackgroundJob;
class Database;
class QProgressBar;
class QPushButton;
class QWidget;

// A window's export written on a thread of its own: the window answers
// meanwhile, its export buttons wait, a bar moves and "停止" ends it with no
// file written (the writers write whole files or none). The end is said in
// a message box, a fault shown as one.
class BackgroundExport : public QObject {
    Q_OBJECT
public:
    // Writes the file at path, counting its rows or pages on check; a stop
    // there ends it (WorkStopped).
    using Write = std::function<void(const QString& path, const WorkCheck& check)>;
    // The same with the worker's own connection to the file, for what is read afresh.
    using WriteFromDatabase = std::function<void(Database& db, const QString& path, const WorkCheck& check)>;

    BackgroundExport(QWidget* window, QString databasePath, std::vector<QPushButton*> exportButtons);

    // For the window's button bar: hidden while nothing is written.
    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* stopButton() const { return m_stop; }

    // done: the message once written, "%1" the path; none when empty.
    void start(const QString& path, const QString& done, Write write);
    void startOnConnection(const QString& path, const QString& done, WriteFromDatabase write);
    bool isRunning() const { return m_job != nullptr; }
    // Waits (letting events run) until the export under way has ended.
    void waitForEnd();

private:
    QWidget* m_window;
    QString m_databasePath;
    std::vector<QPushButton*> m_buttons;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_stop = nullptr;
    BackgroundJob* m_job = nullptr;
};
