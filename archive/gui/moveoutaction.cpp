/*
 * Runs the toolbar move-out. After confirmation and an idle check, it closes the session's lists
 * and hands Archive::moveOut to the job runner, naming its two stages on the progress panel. In
 * the done callback, a stop is reported through the session, an error in a dialog, and success
 * with the moved counts.
 */
#include "archive/gui/moveoutaction.h"
#include "widgets/dialogs.h"
#include "widgets/jobrunner.h"
#include "session/progresspanel.h"
#include "session/session.h"
#include "archive/moveout.h"
#include <memory>

void moveOutAction(QWidget* parent, Session& session, JobRunner& runner)
{
    guarded(parent, [&] {
        if (!Dialogs::confirm(parent, Archive::question(Archive::describeMoveOut(session)))) return;
        session.requireIdle();
        const bool listsWereOpen = session.employeeList().isOpen() || session.punchList().isOpen();
        // Closed until the next import, as after any move-out; reopened if it does not happen.
        session.closeLists();
        // Shared because the work fills it and the done callback, which runs later, reads it.
        auto result = std::make_shared<MoveOutResult>();
        runner.startJob(
            QStringLiteral("正在移出数据，请等移出完成或停止后再执行此操作。"),
            [result](Database& db, JobControl& job) {
                job.panel().progress(QStringLiteral("正在备份考勤库……"));
                *result = Archive::moveOut(
                    db, [&job] { job.panel().progress(QStringLiteral("正在移出记录……")); }, job.check());
            },
            [parent, &session, result, listsWereOpen](const QString& error, bool stopped) {
                // Only lists closed by this move-out are reopened; lists that were already closed
                // stay closed.
                if (!error.isEmpty() && listsWereOpen) guarded(parent, [&] { session.openLists(); });
                if (stopped) session.reportOutcome(QStringLiteral("已停止移出数据，数据未改变"));
                else if (!error.isEmpty()) Dialogs::showError(parent, error);
                else Dialogs::showInfo(parent, Archive::report(*result));
            });
    });
}
