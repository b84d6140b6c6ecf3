/*
 * Entry point of the command-line program. It parses the arguments once and looks up the command.
 * Only a command that will run gets a Qt application, and it is of the Gui kind only when the
 * command paints. Help, version, manual and mistakes are answered without one. runCommand builds
 * the context for the run and turns each exception kind into a message on stderr and an exit
 * status, flushing stdout first so output already written comes before the error.
 */
#include "session/session.h"
#include "cli/command.h"
#include "cli/commandline.h"
#include "cli/filepeeker.h"
#include "cli/manpage.h"
#include "cli/passwordprompt.h"
#include "store/errors.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const QString Program = QStringLiteral("tallyvane-cli");

// The registry's order depends on static initialization, so listings are sorted by name to give
// help and the manual a stable order.
std::vector<Command*> sortedCommands()
{
    std::vector<Command*> cmds;
    for (auto& c : commandRegistry()) cmds.push_back(c.get());
    std::sort(cmds.begin(), cmds.end(), [](Command* a, Command* b) { return a->name() < b->name(); });
    return cmds;
}

// One line of the usage's lists; a long left side still keeps a blank.
void printEntry(QTextStream& s, const QString& left, const QString& right)
{
    // For example, a 20-character usage gets 13 spaces of padding and then the separating blank.
    s << "  " << left.leftJustified(33) << ' ' << right << '\n';
}

void printUsage(QTextStream& s)
{
    s << "usage: " << Program << " [--db FILE] COMMAND ...\n"
      << "       " << Program << " COMMAND --help\n"
      << "       " << Program << " --help | --version\n\noptions:\n";
    printEntry(s, QStringLiteral("--db FILE, --db=FILE"), QStringLiteral("the database (default kq.mdb)"));
    printEntry(s, QStringLiteral("-h, --help"), QStringLiteral("this text"));
    printEntry(s, QStringLiteral("--version"), QStringLiteral("the program's name and version"));
    printEntry(s, QStringLiteral("--man"), QStringLiteral("this text as a manual page (roff)"));
    s << "\ncommands:\n";
    for (Command* c : sortedCommands()) printEntry(s, c->usage(), c->description());
}

void printCommandUsage(QTextStream& s, const Command& c)
{
    s << "usage: " << Program << " [--db FILE] " << c.usage() << '\n';
}

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, bool paints)
{
    if (!paints) return std::make_unique<QCoreApplication>(argc, argv);
    // Reports are painted with Qt Gui; without a display the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The Gui application wants a private runtime directory and warns without one.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Named by user id under the temp directory so users of one machine get separate
        // directories; the permissions leave it to the owner alone.
        const QString dir = QDir::temp().filePath(QStringLiteral("tallyvane-runtime-%1").arg(getuid()));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    return std::make_unique<QGuiApplication>(argc, argv);
}

int runCommand(Command& command, const CommandLine& line, QTextStream& out, QTextStream& err)
{
    // The session and database pointers start empty; each is opened only when the command asks for
    // it.
    CliContext ctx{line.databasePath, out, err, {}};
    if (qEnvironmentVariableIsSet("TALLYVANE_TEST_PEEK_FILES")) startFilePeeker(ctx.databasePath);
    try {
        const int rc = command.execute(ctx, line.commandArguments);
        out.flush();
        return rc;
    } catch (const UsageError& e) {
        out.flush();
        err << e.message << '\n';
        printCommandUsage(err, command);
        return 2;
    } catch (const KeyRefused& e) {
        out.flush();
        err << e.message() << '\n';
        if (!e.wrongPassword()) err << "请设置环境变量 TALLYVANE_PASSWORD，或在终端中运行以输入密码。\n";
        return 1;
    } catch (const TvError& e) {
        out.flush();
        err << e.message() << '\n';
        return 1;
    } catch (const std::exception& e) {
        out.flush();
        err << e.what() << '\n';
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file size limit a write should fail and be reported, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList arguments;
    // Decoded with the local 8-bit encoding, as the shell passed them.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    // A Mistake never looks a command up; otherwise commandName may still match no registered
    // command, giving null.
    Command* command = line.request == CommandLine::Request::Mistake ? nullptr : findCommand(line.commandName);
    if (line.request == CommandLine::Request::RunCommand && command) {
        // The arguments were read above; Qt gets none to act on, whichever
        // application class the command needs.
        int qtArgc = 1;
        // The application object lives until runCommand returns, for the whole run of the command.
        const auto app = makeApplication(qtArgc, argv, command->needsGui());
        QTextStream out(stdout), err(stderr);
        // Installed before the command runs, so any database opened during the run asks for its
        // password through it.
        PasswordPrompt::install();
        return runCommand(*command, line, out, err);
    }
    QTextStream out(stdout), err(stderr);
    switch (line.request) {
    case CommandLine::Request::Help:
        printUsage(out);
        return 0;
    case CommandLine::Request::Version:
        out << Program << ' ' << TV_VERSION << '\n';
        return 0;
    case CommandLine::Request::Manual:
        printManPage(out, QStringLiteral(TV_VERSION), sortedCommands());
        return 0;
    case CommandLine::Request::Mistake:
        // An empty mistake means no command was given, and the usage prints alone, still with
        // status 2.
        if (!line.mistake.isEmpty()) err << line.mistake << '\n';
        printUsage(err);
        return 2;
    case CommandLine::Request::CommandHelp:
    // RunCommand gets here only when its command was not found, since a found one returned above.
    case CommandLine::Request::RunCommand:
        break;
    }
    // An unknown name after help, or before --help, is a usage error too.
    if (!command) {
        err << "unknown command: " << line.commandName << '\n';
        printUsage(err);
        return 2;
    }
    printCommandUsage(out, *command);
    out << '\n' << command->description() << '\n';
    return 0;
}
