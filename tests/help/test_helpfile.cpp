/*
 * Checks HelpFile, which loads a help text and saves it back in the line-break style and encoding
 * it found. Also checks HelpFile::locate, which picks the file to read and the file to save from
 * the program folder, the user's home and a list of data folders. Each test works in a temporary
 * folder: it writes raw bytes, loads, saves and compares the bytes on disk. Failures arrive as
 * TvError messages that carry the native path.
 */
#include "help/helpfile.h"
#include "store/errors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Returns "<unreadable>" when the open fails, so a byte comparison fails rather than matching
// empty data.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE needs a void function, so a failed open returns early from this helper only.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Encodes the text as GB18030, the legacy encoding whose files must be kept as they are.
QByteArray gb18030(const QString& text) { return QStringEncoder("GB18030").encode(text); }

class HelpFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("help.txt")); }
    QTemporaryDir dir;
};

TEST_F(HelpFileTest, LineBreaksReadAsLinesAndAreWrittenAsTheyWereRead)
{
    struct Case {
        const char* name;
        QByteArray file;
        QString text;     // as the memo gets it
        QByteArray saved; // after saving that text back
    };
    // Trace of the first mixed case: "a\r\n\nb\r\rc" breaks at CR LF, LF, CR and CR, giving five
    // lines, two of them blank. The first break is CR LF, so all four breaks are written as CR LF.
    // In "mixed, LF first", LF wins instead.
    const Case cases[] = {
        {"CR LF", "一\r\n二\r\n", "一\n二\n", "一\r\n二\r\n"},
        {"LF only stays LF", "a\nb\nc", "a\nb\nc", "a\nb\nc"},
        {"CR only stays CR", "a\rb", "a\nb", "a\rb"},
        {"mixed: the first break sets the style, blank lines kept", "a\r\n\nb\r\rc", "a\n\nb\n\nc",
         "a\r\n\r\nb\r\n\r\nc"},
        {"mixed, LF first", "a\nb\r\nc", "a\nb\nc", "a\nb\nc"},
        {"no break added after the last line", "x", "x", "x"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), c.file);
        HelpFile f(path());
        EXPECT_EQ(f.load(), c.text);
        // Saves the loaded text unchanged, so the saved bytes show the style that load recorded.
        f.save(c.text);
        EXPECT_EQ(readBytes(path()), c.saved);
    }
}

TEST_F(HelpFileTest, KeepsTheEncodingItWasReadIn)
{
    const QString text = QStringLiteral("考勤帮助\n第二行 ok");
    struct Case {
        const char* name;
        QByteArray file;
        HelpFile::Encoding encoding;
    };
    const Case cases[] = {
        {"UTF-8", QStringLiteral("考勤帮助\r\n第二行 ok").toUtf8(), HelpFile::Encoding::Utf8},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + QStringLiteral("考勤帮助\r\n第二行 ok").toUtf8(),
         HelpFile::Encoding::Utf8WithBom},
        {"GB18030 from older systems", gb18030(QStringLiteral("考勤帮助\r\n第二行 ok")), HelpFile::Encoding::Gb18030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), c.file);
        HelpFile f(path());
        EXPECT_EQ(f.load(), text);
        EXPECT_EQ(f.encoding(), c.encoding);
        // Every save must reproduce the original bytes exactly, the byte-order mark and CR LF
        // breaks included.
        f.save(text);
        EXPECT_EQ(readBytes(path()), c.file);
    }
    // Text typed in a GB18030 file is written in GB18030, whatever it holds.
    writeBytes(path(), gb18030(QStringLiteral("旧")));
    HelpFile f(path());
    f.load();
    // The euro sign must come out GB18030-encoded as well.
    f.save(QStringLiteral("新增 €"));
    EXPECT_EQ(readBytes(path()), gb18030(QStringLiteral("新增 €")));
}

TEST_F(HelpFileTest, ANewFileIsWrittenInUtf8)
{
    writeBytes(path(), gb18030(QStringLiteral("旧文本")));
    HelpFile f(path());
    f.load();
    ASSERT_EQ(f.encoding(), HelpFile::Encoding::Gb18030);
    // With the file gone before the save, the recorded GB18030 is not used, and the new file is
    // plain UTF-8.
    QFile::remove(path());
    f.save(QStringLiteral("新文本"));
    EXPECT_EQ(readBytes(path()), QStringLiteral("新文本").toUtf8());
}

TEST_F(HelpFileTest, FailuresNameTheFullPathAndTheReason)
{
    // The prefix checked below has seven characters before the path and two after it. A message
    // longer than the path plus 9 therefore has a reason after the prefix.
    const QString full = QDir::toNativeSeparators(path());
    HelpFile missing(path());
    try {
        missing.load();
        FAIL() << "a missing file loaded";
    } catch (const TvError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法打开文件“") + full + QStringLiteral("”："))) << e.what();
        EXPECT_GT(e.message().size(), full.size() + 9); // the system's reason follows
    }

    // A directory in the file's place can be neither read nor replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("help.txt")));
    HelpFile blocked(path());
    EXPECT_THROW(blocked.load(), TvError);
    try {
        blocked.save(QStringLiteral("text"));
        FAIL() << "saved over a directory";
    } catch (const TvError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法创建文件“") + full + QStringLiteral("”："))) << e.what();
    }
}

TEST_F(HelpFileTest, AReadOnlyFileIsNotReplaced)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    writeBytes(path(), "old");
    // Only the owner's read bit is left, so save must throw and leave "old" in place.
    QFile::setPermissions(path(), QFile::ReadOwner);
    HelpFile f(path());
    EXPECT_EQ(f.load(), QStringLiteral("old"));
    EXPECT_THROW(f.save(QStringLiteral("new")), TvError);
    EXPECT_EQ(readBytes(path()), QByteArray("old"));
}

// Where the file is read and saved: from a build folder (beside the
// executable), installed under a prefix, and with the user's own copy.
TEST_F(HelpFileTest, FoundBesideTheProgramOrInstalledAndSavedAsTheUsersCopy)
{
    struct Case {
        const char* what;
        QStringList present; // files made under the scratch root
        const char* read;
        const char* saved;
    };
    const Case cases[] = {
        {"build folder", {"usr/bin/help.txt", "usr/share/tallyvane/help.txt"}, "usr/bin/help.txt", "usr/bin/help.txt"},
        {"installed", {"usr/share/tallyvane/help.txt", "xdg/tallyvane/help.txt"}, "usr/share/tallyvane/help.txt",
         "home/tallyvane/help.txt"},
        {"from XDG_DATA_DIRS", {"xdg/tallyvane/help.txt"}, "xdg/tallyvane/help.txt", "home/tallyvane/help.txt"},
        {"user's copy", {"home/tallyvane/help.txt", "usr/share/tallyvane/help.txt"}, "home/tallyvane/help.txt",
         "home/tallyvane/help.txt"},
        {"nowhere", {}, "usr/bin/help.txt", "usr/bin/help.txt"},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const QDir r(root.path());
        for (const QString& f : c.present) {
            // Creates each file's parent folders. Each file holds its own relative path as text.
            ASSERT_TRUE(r.mkpath(QFileInfo(r.filePath(f)).path()));
            writeBytes(r.filePath(f), f.toUtf8());
        }
        // Order: the program folder, home, then two data folders in turn. cleanPath turns
        // usr/bin/../share into usr/share. The expected paths show help.txt directly in the
        // program folder, but under tallyvane in home and the data folders.
        const HelpFile::Places places{r.filePath("usr/bin"), r.filePath("home"),
                                      {QDir::cleanPath(r.filePath("usr/bin/../share")), r.filePath("xdg")}};
        // By these cases, a copy beside the program beats the installed ones, the user's copy
        // beats an installed one, and the first data folder beats the second. Saves stay beside
        // the program when the file was read there or found nowhere; otherwise they go to the
        // user's copy.
        HelpFile h = HelpFile::locate(places);
        EXPECT_EQ(h.path(), r.filePath(c.read)) << c.what;
        EXPECT_EQ(h.savePath(), r.filePath(c.saved)) << c.what;
    }

    // An edit of the installed text lands in the user's copy, in the
    // installed file's encoding and breaks, and is what is read next.
    QTemporaryDir root;
    const QDir r(root.path());
    ASSERT_TRUE(r.mkpath("usr/share/tallyvane"));
    writeBytes(r.filePath("usr/share/tallyvane/help.txt"), "one\ntwo");
    const HelpFile::Places places{r.filePath("usr/bin"), r.filePath("home"), {r.filePath("usr/share")}};
    HelpFile h = HelpFile::locate(places);
    EXPECT_EQ(h.load(), QStringLiteral("one\ntwo"));
    // Saving after reading the installed copy creates home/tallyvane/help.txt with its LF breaks
    // and leaves the installed file alone. The same object then loads the new copy, and a fresh
    // locate finds it too.
    h.save(QStringLiteral("one\ntwo\nmine"));
    EXPECT_EQ(readBytes(r.filePath("home/tallyvane/help.txt")), QByteArray("one\ntwo\nmine"));
    EXPECT_EQ(readBytes(r.filePath("usr/share/tallyvane/help.txt")), QByteArray("one\ntwo"));
    EXPECT_EQ(h.load(), QStringLiteral("one\ntwo\nmine"));
    EXPECT_EQ(HelpFile::locate(places).path(), r.filePath("home/tallyvane/help.txt"));
}

} // namespace
