/*
 * Runs Archive::moveOut on the session only after the user confirms the question built from its
 * description, then shows its report.
 */
#include "import/moveoutaction.h"
#include "app/dialogs.h"
#include "app/session.h"
#include "import/moveout.h"

void moveOutAction(QWidget* parent, Session& session)
{
    guarded(parent, [&] {
        if (!Dialogs::confirm(parent, Archive::question(Archive::describeMoveOut(session)))) return;
        Dialogs::showInfo(parent, Archive::report(Archive::moveOut(session)));
    });
}
