#include "archive/gui/moveoutaction.h"
#include "widgets/dialogs.h"
#include "session/session.h"
#include "archive/moveout.h"

void moveOutAction(QWidget* parent, Session& session)
{
    guarded(parent, [&] {
        if (!Dialogs::confirm(parent, Archive::question(Archive::describeMoveOut(session)))) return;
        Dialogs::showInfo(parent, Archive::report(Archive::moveOut(session)));
    });
}
