#pragma once
#include <QString>
#include <QStringList>

// What tallyvane-cli was asked, from one parse of its arguments. Options are
// read up to the command name; what follows it is the command's own.
struct CommandLine {
    enum class Request { RunCommand, Help, Version, Manual, CommandHelp, Mistake };

    // arguments as in argv, the program first.
    static CommandLine parse(const QStringList& arguments);

    Request request = Request::Mistake;
    QString databasePath;
    QString commandName;
    QStringList commandArguments;
    QString mistake; // for Mistake; empty when no command was given at all
};
