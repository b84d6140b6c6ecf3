#pragma once
#include <optional>
#include "help/helpfile.h"
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The help window "帮助": help.txt in an editable memo, loaded at
// each showing and saved at each closing, and two web links.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // helpPath empty: the help file where HelpFile::locate finds it.
    explicit HelpWindow(QWidget* parent = nullptr, const QString& helpPath = QString());

    QPlainTextEdit* helpMemo() const { return m_memo; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* homePageButton() const { return m_home; }
    HelpFile& helpFile() { return m_file; }
    // The memo's whole text, lines separated by '\n'.
    QString memoText() const;

public slots:
    void openDownloadPage(); // 新版下载
    void openHomePage(); // 官方网站

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void loadHelp();
    bool saveHelp();

    HelpFile m_file;
    QPlainTextEdit* m_memo = nullptr;
    // The text as the file holds it, when it could be read: closing saves
    // only what differs from it.
    std::optional<QString> m_onDisk;
    QPushButton* m_download = nullptr;
    QPushButton* m_home = nullptr;
};
