/*
 * Drives HelpWindow through show and close against a help file in a fresh folder for each test.
 * Dialogs records every message and answers confirmations from a queue, so nothing waits on a
 * person. Showing reads the file into the memo, closing saves it, and a failed save asks whether
 * to close without saving. The helpers at the end write and read the raw file bytes, so each test
 * checks exactly what reached disk. A catcher object stands in for the browser when the link
 * buttons are clicked.
 */
#include "widgets/dialogs.h"
#include "app/appwindows.h"
#include "help/gui/helpwindow.h"
#include "help/weblinks.h"
#include "windowfixture.h"
#include <QDesktopServices>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// Stands in for the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Each address passed to open, in call order, so a test can compare the whole sequence.
    QList<QUrl> urls;
public slots:
    // Named by string in setUrlHandler, so it must stay a slot with this signature.
    void open(const QUrl& url) { urls << url; }
};

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function, so each one gets a new fixture folder and a
    // path in it where no file exists yet.
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        m_path = m_fixture->filePath(QStringLiteral("help.txt"));
    }

    // With no file, the first show records exactly one open error naming the native path and
    // leaves the memo's own text, "Memo1". Closing writes that text, so the second show finds the
    // file and records no further message.
    void firstShowWithoutAFileReportsItThenClosingCreatesIt()
    {
        HelpWindow w(nullptr, m_path);
        QCOMPARE(w.windowTitle(), QStringLiteral("帮助"));
        showAndWait(w);
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        const QString message = Dialogs::recordedMessages().first();
        QVERIFY(message.startsWith(QStringLiteral("无法打开文件")));
        QVERIFY(message.contains(QDir::toNativeSeparators(m_path)));
        QCOMPARE(w.helpMemo()->toPlainText(), QStringLiteral("Memo1"));

        QVERIFY(w.close());
        QCOMPARE(fileBytes(), QByteArray("Memo1"));
        showAndWait(w);
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QCOMPARE(w.helpMemo()->toPlainText(), QStringLiteral("Memo1"));
    }

    // Three blocks prove that LF splits lines, and the first round trip shows an LF file written
    // back byte for byte. CJK text, a blank line and a no-break space must come back as the same
    // UTF-8. Text set after the close is lost, because the next show reloads from disk.
    void editedTextIsKeptOnDiskExactly()
    {
        writeFile("one\ntwo\nthree");
        HelpWindow w(nullptr, m_path);
        showAndWait(w);
        QCOMPARE(w.helpMemo()->blockCount(), 3); // shown line by line
        QVERIFY(w.close());
        QCOMPARE(fileBytes(), QByteArray("one\ntwo\nthree")); // LF stays LF

        showAndWait(w);
        w.helpMemo()->setPlainText(QStringLiteral("考勤说明\n\n第三行\u00a0末尾"));
        QVERIFY(w.close());
        QCOMPARE(fileBytes(), QStringLiteral("考勤说明\n\n第三行\u00a0末尾").toUtf8());
        w.helpMemo()->setPlainText(QStringLiteral("discarded"));
        showAndWait(w);
        QCOMPARE(w.memoText(), QStringLiteral("考勤说明\n\n第三行\u00a0末尾"));
        QVERIFY(Dialogs::recordedMessages().isEmpty());
    }

    // Without a show nothing is loaded, and the file's bytes must survive a close.
    void closingAWindowThatIsNotShownWritesNothing()
    {
        writeFile("kept");
        HelpWindow w(nullptr, m_path);
        w.close();
        QCOMPARE(fileBytes(), QByteArray("kept"));
    }

    // A second show of an already visible window keeps the first text, even though the file
    // changed underneath it.
    void showingAVisibleWindowReloadsNothing()
    {
        writeFile("first");
        HelpWindow w(nullptr, m_path);
        showAndWait(w);
        writeFile("second");
        showWindow(&w);
        QCOMPARE(w.helpMemo()->toPlainText(), QStringLiteral("first"));
    }

    // A directory in the file's place makes the save fail. With No queued, close returns false and
    // the window and typed text stay, with the create-file error as the only message. Once the
    // directory is removed, the same close succeeds and writes the text.
    void aFailedSaveKeepsTheWindowOpenWithItsText()
    {
        writeFile("text");
        HelpWindow w(nullptr, m_path);
        showAndWait(w);
        w.helpMemo()->setPlainText(QStringLiteral("typed"));
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QDir(m_fixture->folder()).mkdir(QStringLiteral("help.txt"))); // nothing can be written there

        Dialogs::queueConfirm(false); // "不保存修改，关闭帮助窗口吗？" No
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(w.helpMemo()->toPlainText(), QStringLiteral("typed"));
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().startsWith(QStringLiteral("无法创建文件")));

        QVERIFY(QDir(m_fixture->folder()).rmdir(QStringLiteral("help.txt")));
        QVERIFY(w.close());
        QCOMPARE(fileBytes(), QByteArray("typed"));
    }

    // The directory blocks both reading and writing. Unchanged text closes with no message. After
    // an edit, the queued Yes lets close succeed, and its single message ends with the
    // close-without-saving question.
    void aFileThatCannotBeWrittenClosesUnchangedAndOnRequestWhenChanged()
    {
        writeFile("shown");
        HelpWindow w(nullptr, m_path);
        showAndWait(w);
        // From here on nothing can be written there (the tests run as root,
        // for whom a file's missing write bits are no obstacle).
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QDir(m_fixture->folder()).mkdir(QStringLiteral("help.txt")));
        QVERIFY(w.close()); // nothing changed: nothing written, nothing asked
        QVERIFY(Dialogs::recordedMessages().isEmpty());

        w.show(); // says it cannot read the folder
        // Drops the read error from the show, so the count below covers only the close.
        Dialogs::clearRecorded();
        w.helpMemo()->setPlainText(QStringLiteral("typed"));
        Dialogs::queueConfirm(true);
        QVERIFY(w.close());
        QCOMPARE(Dialogs::recordedMessages().size(), 1);
        QVERIFY(Dialogs::recordedMessages().first().endsWith(QStringLiteral("不保存修改，关闭帮助窗口吗？")));
        QVERIFY(QDir(m_fixture->folder()).rmdir(QStringLiteral("help.txt")));
    }

    void theButtonsOpenTheTwoAddresses()
    {
        UrlCatcher catcher;
        // Sends https openings to the catcher, and is unset again before the comparison below
        // runs.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        HelpWindow w(nullptr, m_path);
        w.downloadButton()->click();
        w.homePageButton()->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // The expected addresses are the WebLinks bytes, trimmed, in the order the buttons were
        // clicked.
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(QString::fromUtf8(WebLinks::DownloadPage).trimmed()),
                                            QUrl(QString::fromUtf8(WebLinks::HomePage).trimmed())}));
        QCOMPARE(w.downloadButton()->text(), QStringLiteral("新版下载"));
        QCOMPARE(w.homePageButton()->text(), QStringLiteral("官方网站"));
        // Each button must be at least 68 by 25 pixels.
        for (QPushButton* b : {w.downloadButton(), w.homePageButton()}) QVERIFY(b->width() >= 68 && b->height() >= 25);
    }

    void theShippedHelpTextLiesBesideTheExecutable()
    {
        // The window is built but never shown, so no load or save touches the shipped file.
        HelpWindow w; // the default path; never shown here, so the shipped file stays as it is
        QCOMPARE(w.helpFile().path(), QCoreApplication::applicationDirPath() + QStringLiteral("/help.txt"));
        HelpFile shipped(w.helpFile().path());
        const QString text = shipped.load();
        QCOMPARE(shipped.encoding(), HelpFile::Encoding::Utf8);
        // Every listed topic must appear in the shipped text, and a missing one is named in the
        // failure.
        for (const char* topic : {"导入数据", "班次设置", "分析数据", "补卡", "生成报表", "移出数据", "查询"})
            QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);

        // Its look, for the record, over a copy.
        QFile::copy(w.helpFile().path(), m_path);
        // Scroll bars are off and lines wrap at the widget width even before the window is shown.
        HelpWindow shown(nullptr, m_path);
        QCOMPARE(shown.helpMemo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(shown.helpMemo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(shown.helpMemo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        showAndWait(shown);
        // The memo fills the window above the buttons' bar; nothing lies over its text.
        QCOMPARE(shown.helpMemo()->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(shown.helpMemo()->width(), shown.width());
        // Each button's origin, mapped into window coordinates, lies below the memo's bottom edge.
        for (QPushButton* b : {shown.downloadButton(), shown.homePageButton()})
            QVERIFY(b->mapTo(&shown, QPoint(0, 0)).y() > shown.helpMemo()->geometry().bottom());
        WindowFixture::keepScreenshot(&shown, QStringLiteral("help-window"));
        QVERIFY(Dialogs::recordedMessages().isEmpty());
    }

private:
    // Waits until the window is exposed, so geometry checks see the window as laid out.
    void showAndWait(QWidget& w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    // Truncates the help file and fills it with the given bytes.
    void writeFile(const QByteArray& bytes)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns the marker "<missing>" when the open fails, so a comparison fails instead of
    // matching an empty read.
    QByteArray fileBytes() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Owns the scratch folder. m_path points inside it and is set anew by init.
    std::unique_ptr<WindowFixture> m_fixture;
    QString m_path;
};

QTEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"
