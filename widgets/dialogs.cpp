/*
 * Puts every message box, file chooser, password prompt and list choice behind one switch. When
 * scripted, nothing is shown and answers come first in, first out from the queues that the queue
 * functions fill. Messages, questions and prompts are recorded in g_messages, while file choosers
 * record nothing. Otherwise Qt dialogs run, and the file chooser opens the next time in the folder
 * last chosen. guarded turns a command's exception into an error message.
 */
#include "widgets/dialogs.h"
#include "widgets/nameonlyiconprovider.h"
#include "widgets/plaintext.h"
#include "store/errors.h"
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QQueue>

namespace {
bool g_scripted = false;
QQueue<bool> g_confirms;
QQueue<QString> g_files;
QQueue<int> g_choices;
QQueue<std::optional<QString>> g_passwords;
QStringList g_messages;
QString g_lastSuggested;
QString g_lastFolder;
// Qt's own dialog, so that what it reads of the folder is ours to decide.
QString runFileDialog(QWidget* parent, const QString& caption, const QString& filter, QFileDialog::AcceptMode mode,
                      const QString& suggestedName = QString())
{
    // Static, so the provider outlives every dialog that is given a pointer to it.
    static NameOnlyIconProvider icons;
    QFileDialog dialog(parent, caption, g_lastFolder, filter);
    // The non-native dialog is needed for the icon provider to take effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!suggestedName.isEmpty()) dialog.selectFile(suggestedName);
    // Cancel, or acceptance with nothing selected, yields an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    // The next dialog starts in the folder of this choice.
    g_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

// Messages carry file names and cell texts: shown as typed, never as markup.
int showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // NoButton leaves Qt's own choice of default button.
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

namespace Dialogs {

void setScripted(bool on) { g_scripted = on; }
bool isScripted() { return g_scripted; }
void queueConfirm(bool answer) { g_confirms.enqueue(answer); }
void queueFileName(const QString& path) { g_files.enqueue(path); }
void queueChoice(int index) { g_choices.enqueue(index); }
void queuePassword(const std::optional<QString>& answer) { g_passwords.enqueue(answer); }
QStringList recordedMessages() { return g_messages; }
QString lastSuggestedName() { return g_lastSuggested; }
void clearRecorded() { g_messages.clear(); }

void showError(QWidget* parent, const QString& message)
{
    if (g_scripted) { g_messages << message; return; }
    showBox(parent, QMessageBox::Critical, QStringLiteral("Tallyvane"), message);
}

void showInfo(QWidget* parent, const QString& message)
{
    if (g_scripted) { g_messages << message; return; }
    showBox(parent, QMessageBox::Information, QStringLiteral("Tallyvane"), message);
}

bool confirm(QWidget* parent, const QString& question)
{
    if (g_scripted) {
        g_messages << question;
        // With no answer queued, a scripted confirm says yes.
        return g_confirms.isEmpty() ? true : g_confirms.dequeue();
    }
    // No is the default: Enter pressed in haste removes nothing.
    return showBox(parent, QMessageBox::Question, QStringLiteral("确认"), question, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) == QMessageBox::Yes;
}

QString openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    // File names are not recorded as messages, and an empty queue reads as cancel.
    if (g_scripted) return g_files.isEmpty() ? QString() : g_files.dequeue();
    return runFileDialog(parent, caption, filter, QFileDialog::AcceptOpen);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& suggestedName)
{
    // Recorded before the scripted branch, so tests can check the suggested name either way.
    g_lastSuggested = suggestedName;
    if (g_scripted) return g_files.isEmpty() ? QString() : g_files.dequeue();
    return runFileDialog(parent, caption, filter, QFileDialog::AcceptSave, suggestedName);
}

std::optional<QString> askPassword(QWidget* parent, const QString& caption, const QString& prompt)
{
    if (g_scripted) {
        g_messages << prompt;
        // An empty queue reads as a cancelled prompt.
        return g_passwords.isEmpty() ? std::nullopt : g_passwords.dequeue();
    }
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    PlainText::labelsIn(&dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

int chooseItem(QWidget* parent, const QString& caption, const QString& prompt, const QStringList& items)
{
    if (g_scripted) {
        // The prompt and the items are recorded together as one message, one per line.
        g_messages << (QStringList{prompt} + items).join(u'\n');
        const int index = g_choices.isEmpty() ? -1 : g_choices.dequeue();
        // A queued index outside the items, or no index at all, reads as cancel: -1.
        return index >= 0 && index < items.size() ? index : -1;
    }
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    PlainText::labelsIn(&dialog);
    if (dialog.exec() != QDialog::Accepted) return -1;
    // The chosen text is mapped back by indexOf, so when items repeat the first index is returned.
    return int(items.indexOf(dialog.textValue()));
}

} // namespace Dialogs

// Runs command and returns true. On a TvError its message is shown as an error, and on any other
// std::exception its what() text is; both return false. Other exceptions pass through.
bool guarded(QWidget* parent, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const TvError& e) {
        Dialogs::showError(parent, e.message());
    } catch (const std::exception& e) {
        Dialogs::showError(parent, QString::fromUtf8(e.what()));
    }
    return false;
}
