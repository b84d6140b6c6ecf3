/*
 * Turns the raw arguments into a CommandLine in one pass. Parse errors come first, then --help,
 * --version and --man in that order, then the database path, then the command name and its own
 * arguments.
 */
#include "cli/commandline.h"
#include <QCommandLineParser>

CommandLine CommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Commands take options of their own (report --pdf F): the parse stops at the name.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // --db defaults to kq.mdb, so only an explicit empty value such as --db= reaches the empty
    // check below.
    const QCommandLineOption database(QStringLiteral("db"), QString(), QStringLiteral("FILE"), QStringLiteral("kq.mdb"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption manual(QStringLiteral("man"));
    parser.addOptions({database, help, version, manual});

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.mistake = parser.errorText();
        return line;
    }
    if (parser.isSet(help)) {
        line.request = Request::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.request = Request::Version;
        return line;
    }
    if (parser.isSet(manual)) {
        line.request = Request::Manual;
        return line;
    }
    line.databasePath = parser.value(database);
    if (line.databasePath.isEmpty()) {
        line.mistake = QStringLiteral("--db needs a file");
        return line;
    }
    QStringList rest = parser.positionalArguments();
    // No command at all leaves request at Mistake with an empty mistake, which main prints as the
    // usage alone.
    if (rest.isEmpty()) return line;
    line.commandName = rest.takeFirst();
    line.commandArguments = rest;
    // help with no name or with more than one falls back to the general usage.
    if (line.commandName == QLatin1String("help")) {
        // "help COMMAND" reads as "COMMAND --help".
        line.request = rest.size() == 1 ? Request::CommandHelp : Request::Help;
        if (rest.size() == 1) line.commandName = rest.front();
    } else if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h")))
        line.request = Request::CommandHelp;
    else line.request = Request::RunCommand;
    return line;
}
