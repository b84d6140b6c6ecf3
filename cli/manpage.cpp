/*
 * Writes the manual page as roff: a title line, fixed sections for name, synopsis, description and
 * options, then a COMMANDS section built from the given list, and then environment, files, exit
 * status and see also. Free text goes through roff() for escaping. The terms passed to item()
 * already carry roff font escapes and are not escaped again, except for the command usages set
 * inside them.
 */
#include "cli/manpage.h"
#include "cli/command.h"

namespace {

// Text for a roff line: backslashes and minus signs escaped, and a line that
// would start with a control character kept as text.
QString roff(const QString& text)
{
    // Eight spare characters cover a few escapes before the string has to grow; each backslash or
    // minus adds one character.
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // A backslash becomes \e, roff's printable backslash. A minus becomes \-, a true minus
        // rather than a hyphen, so options such as --db print as typed.
        if (c == u'\\') out += QLatin1String("\\e");
        else if (c == u'-') out += QLatin1String("\\-");
        else out += c;
    }
    // A roff line beginning with . or ' is read as a request; the zero-width \& in front makes it
    // plain text.
    if (out.startsWith(u'.') || out.startsWith(u'\'')) out.prepend(QLatin1String("\\&"));
    return out;
}

void section(QTextStream& s, const char* name) { s << ".SH " << name << '\n'; }

void item(QTextStream& s, const QString& term, const QString& text)
{
    // .TP starts a tagged paragraph: the next line is the term, the one after it the indented
    // text.
    s << ".TP\n" << term << '\n' << roff(text) << '\n';
}

} // namespace

void printManPage(QTextStream& s, const QString& version, const std::vector<Command*>& commands)
{
    // The empty third field leaves the date in the .TH header blank; the version goes into the
    // source field of the footer.
    s << ".TH TALLYVANE\\-CLI 1 \"\" \"Tallyvane " << roff(version) << "\" \"User Commands\"\n";
    section(s, "NAME");
    s << "tallyvane\\-cli \\- staff attendance from time\\-clock punch exports, on the command line\n";
    section(s, "SYNOPSIS");
    s << ".B tallyvane\\-cli\n[\\fB\\-\\-db\\fR \\fIFILE\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n.br\n"
      << ".B tallyvane\\-cli\n\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n.br\n"
      << ".B tallyvane\\-cli\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n";
    section(s, "DESCRIPTION");
    s << roff(QStringLiteral(
             "tallyvane-cli works on the same attendance database as the window program tallyvane: it imports "
             "what a time clock or an attendance service exported, sets up shifts, analyses each employee's "
             "punches day by day, applies corrections and make-up punches, prints the statistics and the "
             "monthly sheet, archives the period and keeps backups."))
      << "\n.PP\n"
      << roff(QStringLiteral(
             "Options go before the command's name; what follows the name is the command's own. Tables are "
             "written to standard output as tab-separated text with a header line; messages go to standard "
             "error."))
      << '\n';
    section(s, "OPTIONS");
    // Terms already hold \fB and \fI font switches and escaped minus signs, so they go in
    // unescaped.
    item(s, QStringLiteral("\\fB\\-\\-db\\fR \\fIFILE\\fR, \\fB\\-\\-db=\\fR\\fIFILE\\fR"),
         QStringLiteral("The database file. Default: kq.mdb in the working directory."));
    item(s, QStringLiteral("\\fB\\-h\\fR, \\fB\\-\\-help\\fR"), QStringLiteral("List the commands."));
    item(s, QStringLiteral("\\fB\\-\\-version\\fR"), QStringLiteral("Print the program's name and version."));
    item(s, QStringLiteral("\\fB\\-\\-man\\fR"), QStringLiteral("Print this manual page in roff."));
    section(s, "COMMANDS");
    // The usage is escaped before the bold switches are added around it, since roff() would turn
    // their backslashes into \e.
    for (const Command* c : commands) item(s, QStringLiteral("\\fB") + roff(c->usage()) + QStringLiteral("\\fR"), c->description());
    section(s, "ENVIRONMENT");
    item(s, QStringLiteral("\\fBTALLYVANE_PASSWORD\\fR"),
         QStringLiteral("The password of a database that has one of its own. Without it the password is asked on "
                        "the terminal; without a terminal the command fails."));
    item(s, QStringLiteral("\\fBTALLYVANE_NEW_PASSWORD\\fR"),
         QStringLiteral("The new password for password set and password change; asked twice on the terminal "
                        "when not set. An empty password is refused."));
    section(s, "FILES");
    item(s, QStringLiteral("\\fIkq.mdb\\fR"),
         QStringLiteral("The encrypted attendance database, with its kq.mdb-wal and kq.mdb-shm while in use."));
    item(s, QStringLiteral("\\fIbackup/\\fR"),
         QStringLiteral("Backups written before every bulk change, beside the database."));
    section(s, "EXIT STATUS");
    s << roff(QStringLiteral("0 on success, 1 on failure (the message on standard error), 2 on a usage error "
                             "(an unknown option or command, a missing value or argument)."))
      << '\n';
    section(s, "SEE ALSO");
    s << ".BR tallyvane (1)\n";
}
