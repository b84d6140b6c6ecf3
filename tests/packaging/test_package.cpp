// The Debian package as a clerk's machine gets it: built by CPack from this
// build folder, unpacked into a scratch root, its programs run from there.
#include "help/helpfile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// A status of -1 means the program did not finish in time, could not start, or did not exit
// normally.
struct ToolRun {
    int status = -1;
    QString out, err;
};

// Waits up to 300000 ms. On a timeout the error text names the program and the reason, and nothing
// that was printed is kept.
ToolRun run(const QString& program, const QStringList& args, const QString& dir = {})
{
    QProcess p;
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(300000)) return {-1, {}, program + QStringLiteral(" did not finish: ") + p.errorString()};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Builds and unpacks the package once for the whole suite. The state is static because gtest's
// suite hooks are static.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        out = new QTemporaryDir;
        const ToolRun made = run(QStringLiteral("cpack"), {QStringLiteral("--config"),
                                                       QStringLiteral(TV_BINARY_DIR "/CPackConfig.cmake"),
                                                       QStringLiteral("-G"), QStringLiteral("DEB"),
                                                       QStringLiteral("-B"), out->path()});
        // A failed ASSERT only returns from this setup. Because deb is set only after the package
        // is found, a failed build leaves it null, and SetUp then skips every test.
        ASSERT_EQ(made.status, 0) << made.out.toStdString() << made.err.toStdString();
        // Exactly one package matching the pattern must come out of this build.
        const QStringList debs = QDir(out->path()).entryList({QStringLiteral("tallyvane_*.deb")}, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << made.out.toStdString();
        deb = new QString(QDir(out->path()).filePath(debs.front()));
        // The unpack root sits inside the same temporary folder, so deleting out removes it as
        // well.
        root = new QString(QDir(out->path()).filePath(QStringLiteral("root")));
        // dpkg -x only extracts the files, without installing anything or running maintainer
        // scripts.
        const ToolRun unpacked = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), *deb, *root});
        ASSERT_EQ(unpacked.status, 0) << unpacked.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete deb;
        delete root;
        delete out;
    }
    void SetUp() override
    {
        if (!deb) GTEST_SKIP() << "no package";
    }
    // Maps a path inside the package to where it was unpacked.
    static QString installed(const QString& path) { return QDir(*root).filePath(path); }

    static inline QTemporaryDir* out = nullptr;
    static inline QString* deb = nullptr;
    static inline QString* root = nullptr;
};

TEST_F(Package, ItsProgramsRunFromWhereItIsUnpacked)
{
    const ToolRun version = run(installed("usr/bin/tallyvane-cli"), {QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    // The exact text is compared, including the trailing newline.
    EXPECT_EQ(version.out, QStringLiteral("tallyvane-cli " TV_VERSION "\n"));

    QTemporaryDir work;
    // Running from a scratch working folder shows that init writes kq.mdb there, not beside the
    // program.
    const ToolRun init = run(installed("usr/bin/tallyvane-cli"), {QStringLiteral("init")}, work.path());
    EXPECT_EQ(init.status, 0) << init.err.toStdString();
    EXPECT_TRUE(QFileInfo(work.filePath(QStringLiteral("kq.mdb"))).size() > 0);
    const ToolRun shifts = run(installed("usr/bin/tallyvane-cli"), {QStringLiteral("shift"), QStringLiteral("list")},
                           work.path());
    EXPECT_EQ(shifts.status, 0) << shifts.err.toStdString();

    EXPECT_TRUE(QFileInfo(installed("usr/bin/tallyvane")).isExecutable());
    // The window program, run from usr/bin, reads the help installed with it
    // and saves edits as the user's own copy.
    QTemporaryDir home;
    // The places are given as if the program ran from the unpacked usr/bin, so the help is found
    // through the package's share folder rather than the build's.
    const HelpFile::Places places{installed("usr/bin"), home.path(), {QDir::cleanPath(installed("usr/bin/../share"))}};
    HelpFile help = HelpFile::locate(places);
    // The help is read from the installed copy, while saves go under the scratch home, not into
    // the package.
    EXPECT_EQ(help.path(), installed("usr/share/tallyvane/help.txt"));
    EXPECT_EQ(help.savePath(), home.filePath(QStringLiteral("tallyvane/help.txt")));
    EXPECT_TRUE(help.load().contains(QStringLiteral("考勤")));
}

TEST_F(Package, MenuEntryIconAndManualPagesAreWhereTheDesktopLooks)
{
    const QString desktop = installed("usr/share/applications/tallyvane.desktop");
    const ToolRun valid = run(QStringLiteral("desktop-file-validate"), {desktop});
    EXPECT_EQ(valid.status, 0) << valid.out.toStdString() << valid.err.toStdString();
    // Passing means more than exit status 0: the validator must also print nothing, so warnings
    // fail too.
    EXPECT_TRUE(valid.out.trimmed().isEmpty()) << valid.out.toStdString();
    QFile entry(desktop);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // Each key is matched with its newline, so a longer value such as Exec=tallyvane-foo does not
    // count.
    for (const char* line : {"Name=Tallyvane", "Name[zh_CN]=考勤分析", "Exec=tallyvane", "Icon=tallyvane", "Categories=Office;"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line) + u'\n')) << line;

    EXPECT_TRUE(QFileInfo(installed("usr/share/icons/hicolor/scalable/apps/tallyvane.svg")).size() > 0);
    const ToolRun png = run(QStringLiteral("file"), {installed("usr/share/icons/hicolor/256x256/apps/tallyvane.png")});
    // file(1) reports the image's size, which checks the 256x256 folder holds a 256x256 picture.
    EXPECT_TRUE(png.out.contains(QStringLiteral("PNG image data, 256 x 256"))) << png.out.toStdString();

    // The manual lists every command --help lists.
    const ToolRun manual = run(QStringLiteral("zcat"), {installed("usr/share/man/man1/tallyvane-cli.1.gz")});
    ASSERT_EQ(manual.status, 0);
    // The header names the page in upper case, with the hyphen escaped, in section 1.
    EXPECT_TRUE(manual.out.startsWith(QStringLiteral(".TH TALLYVANE\\-CLI 1")));
    const ToolRun help = run(installed("usr/bin/tallyvane-cli"), {QStringLiteral("--help")});
    // Everything after "commands:" in --help is taken as one command per line. For a line "  init
    // ...", the name is "init", and the manual must hold ".TP\n\fBinit".
    const QString commands = help.out.section(QStringLiteral("commands:\n"), 1);
    ASSERT_FALSE(commands.isEmpty());
    for (const QString& line : commands.split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = line.trimmed().section(u' ', 0, 0);
        EXPECT_TRUE(manual.out.contains(QStringLiteral(".TP\n\\fB") + name)) << name.toStdString();
    }
    // The window program's page is only checked to decompress.
    EXPECT_EQ(run(QStringLiteral("zcat"), {installed("usr/share/man/man1/tallyvane.1.gz")}).status, 0);
}

TEST_F(Package, LintianFindsNoError)
{
    // Lintian's exit status is not required to be zero, only non-negative, so warnings are
    // tolerated. Only lines tagged "E: " fail the test.
    const ToolRun lint = run(QStringLiteral("lintian"), {QStringLiteral("--display-level"), QStringLiteral(">=warning"), *deb});
    ASSERT_GE(lint.status, 0) << lint.err.toStdString();
    for (const QString& line : lint.out.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_FALSE(line.startsWith(QStringLiteral("E: "))) << line.toStdString();
    // The full output is printed so that warnings stay visible in the test log.
    std::cout << lint.out.toStdString();
}

} // namespace
