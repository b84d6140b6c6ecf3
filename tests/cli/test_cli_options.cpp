/*
 * Runs the command-line program over a table of argument lists, checking for each one its exit
 * status, its stdout (whole or in part) and a part of its stderr. The cases cover both ways of
 * writing --db before commands that write PDFs and one that does not, the forms of help and
 * version, usage errors that exit with 2, and failures while running a command, which exit with 1.
 */
#include <QDir>
#include <QTemporaryDir>
#include "testsupport.h"
#include <gtest/gtest.h>

namespace {

// When outPart is set, out need only appear within stdout; errPart must appear within stderr, and
// an empty errPart matches anything.
struct OptionCase {
    QStringList args;
    int status;
    QString out;  // the whole of stdout, unless outPart says a part
    bool outPart;
    QString errPart;
};

// The exact help that all three ways of asking for report's help must print.
const QString ReportHelp =
    QStringLiteral("usage: tallyvane-cli [--db FILE] report [--pdf FILE] [--xlsx FILE]\n\n"
                   "both reports as PDF, both tables as .xlsx\n");

// Every way of writing the global options, before a command that paints and
// one that does not, and every way of getting them wrong.
const std::vector<OptionCase> Cases = {
    {{"--db", "other.mdb", "sql", "select count(*) as n from kqk"}, 0, "n\n1\n", false, ""},
    {{"--db=other.mdb", "sql", "select count(*) as n from kqk"}, 0, "n\n1\n", false, ""},
    {{"--db", "other.mdb", "report", "--pdf", "spaced.pdf"}, 0, "spaced.pdf\t", true, ""},
    {{"--db=other.mdb", "report", "--pdf", "joined.pdf"}, 0, "joined.pdf\t", true, ""},
    {{"--db=other.mdb", "sheet", "2010-11", "--pdf", "sheet.pdf"}, 0, "sheet.pdf\t", true, ""},
    {{"--help"}, 0, "--db FILE, --db=FILE", true, ""},
    {{"-h"}, 0, "\ncommands:\n", true, ""},
    {{"help"}, 0, "  report [--pdf FILE] [--xlsx FILE] both reports as PDF", true, ""},
    {{"--version"}, 0, "tallyvane-cli " TV_VERSION "\n", false, ""},
    {{"report", "--help"}, 0, ReportHelp, false, ""},
    {{"--db=other.mdb", "report", "--pdf", "x.pdf", "-h"}, 0, ReportHelp, false, ""},
    {{"help", "report"}, 0, ReportHelp, false, ""},
    {{"--bogus", "sql", "select 1"}, 2, "", false, "bogus"},
    {{"-x"}, 2, "", false, "'x'"},
    {{"--db"}, 2, "", false, "--db"},
    {{"--db="}, 2, "", false, "--db needs a file"},
    {{}, 2, "", false, "usage: tallyvane-cli"},
    {{"nosuchcommand"}, 2, "", false, "unknown command: nosuchcommand"},
    {{"sql"}, 2, "", false, "usage: tallyvane-cli [--db FILE] sql STATEMENT"},
    // Options after the command's name are the command's.
    {{"sql", "--db", "other.mdb"}, 2, "", false, "sql takes one statement"},
    {{"--db=other.mdb", "report", "--pdf"}, 2, "", false, "--pdf needs a file"},
    {{"import", "--sheet"}, 2, "", false, "--sheet needs a sheet name"},
    {{"sql", "select * from nosuchtable"}, 1, "", false, "nosuchtable"},
    {{"--db=no/such/folder/kq.mdb", "sql", "select 1"}, 1, "", false, "无法打开数据库"},
};

TEST(CliOptions, EachFormGivesItsOutputAndExitStatus)
{
    QTemporaryDir dir;
    // Both databases are created and other.mdb gets one kqk row, so a count over it reads 1 and
    // tells it apart from the default file.
    ASSERT_EQ(runCli(dir.path(), {"init"}).status, 0);
    ASSERT_EQ(runCli(dir.path(), {"--db", "other.mdb", "init"}).status, 0);
    ASSERT_EQ(runCli(dir.path(), {"--db", "other.mdb", "sql", "insert into kqk (bm) values ('a')"}).status, 0);
    for (const OptionCase& c : Cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliResult r = runCli(dir.path(), c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        if (c.outPart) {
            EXPECT_TRUE(r.out.contains(c.out)) << r.out.toStdString();
        } else {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_TRUE(r.err.contains(c.errPart)) << r.err.toStdString();
        // A successful run must write nothing at all to stderr.
        if (c.status == 0) {
            EXPECT_EQ(r.err, QString());
        }
    }
    // Each of the three cases that asked for a PDF must have written a file starting with the PDF
    // signature.
    for (const QString pdf : {"spaced.pdf", "joined.pdf", "sheet.pdf"})
        EXPECT_TRUE(fileBytes(QDir(dir.path()).filePath(pdf)).startsWith("%PDF")) << pdf.toStdString();
}

} // namespace
