#pragma once
#include <QApplication>

// The program's default error handler: an error that escapes any event
// handler is shown in a message box, and the program keeps running.
class Application : public QApplication {
public:
    // Qt's own texts are loaded in Chinese here, whatever the locale.
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
