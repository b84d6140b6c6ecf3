#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Every message box and file dialog of the program goes through here, so that
// tests can script the answers instead of blocking on a modal dialog.
namespace Dialogs {

void showError(QWidget* parent, const QString& message);
void showInfo(QWidget* parent, const QString& message);
bool confirm(QWidget* parent, const QString& question); // Yes / No, No the default
QString openFileName(QWidget* parent, const QString& caption, const QString& filter);
// suggestedName: the file name the dialog offers, in the last folder used.
QString saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& suggestedName = QString());
// A password typed without showing it; nothing for Cancel.
std::optional<QString> askPassword(QWidget* parent, const QString& caption, const QString& prompt);
// One of a list of items: the index chosen, -1 for Cancel.
int chooseItem(QWidget* parent, const QString& caption, const QString& prompt, const QStringList& items);

// Test seam: while scripted, messages are recorded instead of shown, and the
// queued answers are used in order (confirm: true; file dialogs and choices:
// cancel when empty). A choice is recorded as its prompt and items, one a line.
void setScripted(bool on);
bool isScripted();
void queueConfirm(bool answer);
void queueFileName(const QString& path);
// The name the last save dialog suggested (scripted or not).
QString lastSuggestedName();
void queueChoice(int index); // -1: Cancel
// A password to answer with (recorded as its prompt); nothing: Cancel.
void queuePassword(const std::optional<QString>& answer);
QStringList recordedMessages();
void clearRecorded();

} // namespace Dialogs

// The default error handler: runs a command and shows any error it raises.
// Returns false when the command failed.
bool guarded(QWidget* parent, const std::function<void()>& command);
