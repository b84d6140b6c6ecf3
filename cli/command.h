#pragma once
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <vector>

class Database;
class Session;

// What a command gets: its arguments, the database path, the output streams
// and, opened on demand, the database, or the same Session the windows use
// for the commands that run as a window does (the analysis, the statistics).
struct CliContext {
    QString databasePath;
    QTextStream& out;
    QTextStream& err;
    Database& database();
    // The database when its file exists; null rather than a new file (commands that only read).
    Database* databaseIfExists();
    Session& session();
    std::unique_ptr<Session> sessionPtr;
    std::unique_ptr<Database> databasePtr;
    ~CliContext();
};

// Bad arguments: exit status 2 with the usage text.
struct UsageError {
    QString message;
};

// One command of tallyvane-cli. Each lives in a file of its own and registers
// itself with a static CommandRegistration.
class Command {
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    virtual QString usage() const = 0; // "import FILE"
    virtual QString description() const = 0;
    // Commands that paint (reports) need a Qt Gui application.
    virtual bool needsGui() const { return false; }
    // Returns the exit status; throws TvError (status 1) or UsageError (2).
    virtual int execute(CliContext& ctx, const QStringList& args) = 0;
};

std::vector<std::unique_ptr<Command>>& commandRegistry();
// The registered command of that name, or null.
Command* findCommand(const QString& name);

template <class T>
struct CommandRegistration {
    CommandRegistration() { commandRegistry().push_back(std::make_unique<T>()); }
};
