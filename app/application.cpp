/*
 * Passes every event to Qt's normal dispatch, turning a TvError or a standard exception thrown
 * from a handler into an error box over the active window.
 */
#include "app/application.h"
#include "widgets/dialogs.h"
#include "widgets/qttranslation.h"
#include "store/errors.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { QtTranslation::installChinese(); }

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TvError& e) {
        Dialogs::showError(activeWindow(), e.message());
    } catch (const std::exception& e) {
        Dialogs::showError(activeWindow(), QString::fromUtf8(e.what()));
    }
    // After an error, the event counts as unhandled.
    return false;
}
