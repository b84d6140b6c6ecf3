#include "app/mainwindow.h"
#include "session/session.h"
#include "app/appwindows.h"
#include "app/application.h"
#include "app/passwordgate.h"
#include <csignal>

int main(int argc, char** argv)
{
    // Past a file size limit a write should fail and be reported, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    Application app(argc, argv);
    Session session(QStringLiteral("kq.mdb"));
    PasswordGate::install();
    if (!PasswordGate::unlock(session)) return 1;
    MainWindow window(session);
    createSecondaryWindows(window.windows(), session);
    window.show();
    return app.exec();
}
