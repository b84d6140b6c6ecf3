/*
 * Runs the import command in three steps: a file dialog, the import preview, then a background job
 * that runs SpreadsheetImport::run with the options the preview settled on. When the dialogs are
 * scripted, the preview is driven by a script or by a default that accepts whatever is importable.
 * The job's finishing callback reopens the lists and reports the outcome or the error.
 */
#include "import/gui/importaction.h"
#include "import/gui/importpreviewdialog.h"
#include "widgets/dialogs.h"
#include "widgets/jobrunner.h"
#include "session/session.h"
#include "import/spreadsheetimport.h"
#include "store/errors.h"

QString importOutcomeText(const SpreadsheetImport::Outcome& outcome)
{
    // The skipped figure adds three counts: rows without a time, rows without a number and damaged
    // rows that were skipped.
    return QStringLiteral("已导入 %1 条记录（跳过 %2 行）")
        .arg(outcome.read)
        .arg(outcome.skippedWithoutTime + outcome.withoutNumber + outcome.damagedSkipped);
}

namespace {

// The preview, shown, or scripted in tests: the options to import with, or
// nothing for 取消.
std::optional<SpreadsheetImport::Options> previewed(QWidget* parent, Session& session, const QString& path)
{
    ImportPreviewDialog dialog(parent, session, path);
    if (!Dialogs::isScripted()) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.options();
    }
    // A count is already running from the dialog's constructor, so the script only runs once that
    // count has finished.
    dialog.waitForCount();
    if (const auto& script = ImportPreviewDialog::script()) {
        script(dialog);
        // The script may call setRole, setTitleRow or chooseSheet, and each of these starts a new
        // count. The wait lets that count finish before the result is read.
        dialog.waitForCount();
        if (dialog.result() != QDialog::Accepted) return std::nullopt;
        return dialog.options();
    }
    // Unscripted answers take what can be imported and report what cannot.
    const ImportPreview* p = dialog.preview();
    if (p && p->importable()) return dialog.options();
    // The error shown is the first that applies: the preview's refusal, then its first problem,
    // then a general message.
    Dialogs::showError(parent, p && !p->refusal.isEmpty() ? p->refusal
                               : p && !p->rows.problems.isEmpty() ? p->rows.problems.front()
                                                                   : QStringLiteral("没有可导入的打卡记录"));
    return std::nullopt;
}

} // namespace

void importFromDialog(QWidget* parent, Session& session, JobRunner& runner)
{
    guarded(parent, [&] {
        session.requireIdle();
        const QString path = Dialogs::openFileName(parent, QStringLiteral("导入数据"),
                                                   QStringLiteral("考勤数据 (*.xls *.xlsx *.csv *.dat *.txt)"));
        if (path.isEmpty()) return;
        session.db().requireWritable(); // said before the file is read for nothing
        const std::optional<SpreadsheetImport::Options> chosen = previewed(parent, session, path);
        if (!chosen) return;
        // Checked again because the preview ran its own event loop while it was open.
        session.requireIdle();
        // The lists are closed during the job. They are reopened afterwards when the import
        // succeeded or when they were open before.
        const bool listsWereOpen = session.employeeList().isOpen() || session.punchList().isOpen();
        session.closeLists();
        // Shared by the job and the finishing callback, so the result outlives this function.
        auto outcome = std::make_shared<SpreadsheetImport::Outcome>();
        SpreadsheetImport::Options options = *chosen;
        runner.startJob(
            QStringLiteral("正在导入数据，请等导入完成或停止导入后再执行此操作。"),
            [outcome, path, options](Database& db, JobControl& job) mutable {
                // The check comes from the job's own control and is set on the thread, on the copy
                // of the options that the lambda captured.
                options.check = job.check();
                *outcome = SpreadsheetImport::run(db, job.panel(), path, options);
            },
            [parent, &session, outcome, listsWereOpen](const QString& error, bool stopped) {
                if (error.isEmpty() || listsWereOpen) guarded(parent, [&] { session.openLists(); });
                if (stopped) session.reportOutcome(QStringLiteral("已停止导入，数据未改变"));
                else if (!error.isEmpty()) Dialogs::showError(parent, error);
                else session.reportOutcome(importOutcomeText(*outcome));
            });
    });
}
