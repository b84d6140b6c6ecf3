#include "help/gui/helpwindow.h"
#include "widgets/buttonbar.h"
#include "widgets/dialogs.h"
#include "help/weblinks.h"
#include "store/errors.h"
#include <QCloseEvent>
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// With no browser the click would do nothing visible: the address is shown
// so that it can be typed elsewhere.
void openAddress(QWidget* owner, const char* address)
{
    const QString url = QString::fromUtf8(address).trimmed();
    if (!QDesktopServices::openUrl(QUrl(url)))
        Dialogs::showError(owner, QStringLiteral("无法打开网址，请在浏览器中访问：\n%1").arg(url));
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent, const QString& helpPath) : QWidget(parent, Qt::Window),
      m_file(helpPath.isEmpty() ? HelpFile::locate() : HelpFile(helpPath))
{
    setObjectName(QStringLiteral("FKQ_JS"));
    setWindowTitle(QStringLiteral("帮助"));
    resize(696, 480);
    move(182, 184);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    m_memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: black; color: white; }"));
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setPlainText(QStringLiteral("Memo1"));

    // A bar of their own under the memo: over it they hid its text.
    m_download = new QPushButton(QStringLiteral("新版下载"), this);
    m_download->setObjectName(QStringLiteral("BitBtn1"));
    m_home = new QPushButton(QStringLiteral("官方网站"), this);
    m_home->setObjectName(QStringLiteral("BitBtn2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_memo, 1);
    layout->addWidget(makeButtonBar(this, {m_download, m_home}, QSize(68, 25), 20, Qt::AlignRight));
    connect(m_download, &QPushButton::clicked, this, &HelpWindow::openDownloadPage);
    connect(m_home, &QPushButton::clicked, this, &HelpWindow::openHomePage);
}

QString HelpWindow::memoText() const
{
    // The raw text keeps what the user typed (no-break spaces included);
    // blocks and soft breaks are both lines of the memo.
    QString t = m_memo->document()->toRawText();
    t.replace(QChar::ParagraphSeparator, u'\n');
    t.replace(QChar::LineSeparator, u'\n');
    return t;
}

void HelpWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous()) loadHelp();
}

void HelpWindow::closeEvent(QCloseEvent* e)
{
    // Only closing a shown window saves, and only a text that changed: a
    // user who may not write the file can still read it and close.
    if (!isVisible() || saveHelp()) e->accept();
    else e->ignore();
}

void HelpWindow::loadHelp()
{
    m_onDisk.reset();
    guarded(this, [this] {
        m_memo->setPlainText(m_file.load());
        m_onDisk = memoText();
    });
}

bool HelpWindow::saveHelp()
{
    const QString text = memoText();
    if (m_onDisk && *m_onDisk == text) return true;
    try {
        m_file.save(text);
        m_onDisk = text;
        return true;
    } catch (const TvError& error) {
        // The typed text stays unless the user lets it go.
        return Dialogs::confirm(this, error.message() + QStringLiteral("\n\n不保存修改，关闭帮助窗口吗？"));
    }
}

void HelpWindow::openDownloadPage() { openAddress(this, WebLinks::DownloadPage); }

void HelpWindow::openHomePage() { openAddress(this, WebLinks::HomePage); }
