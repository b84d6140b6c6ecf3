/*
 * Implements CliContext's on-demand connection and the command registry. Once a session exists,
 * database() hands out the session's own database.
 */
#include "cli/command.h"
#include <QFileInfo>
#include "session/session.h"
#include "store/database.h"

// One connection a process: a command asks for the database or the session, not both.
Database& CliContext::database()
{
    if (sessionPtr) return sessionPtr->db();
    if (!databasePtr) databasePtr = Database::open(databasePath);
    return *databasePtr;
}

Database* CliContext::databaseIfExists()
{
    // The file is checked only while nothing is open yet; an open session or database is returned
    // as it is.
    if (!sessionPtr && !databasePtr && !QFileInfo::exists(databasePath)) return nullptr;
    return &database();
}

Session& CliContext::session()
{
    if (!sessionPtr) sessionPtr = std::make_unique<Session>(databasePath);
    return *sessionPtr;
}

CliContext::~CliContext() = default;

std::vector<std::unique_ptr<Command>>& commandRegistry()
{
    // A function-local static is built on first call, so registrations from static objects in
    // other files find it ready whatever their order.
    static std::vector<std::unique_ptr<Command>> registry;
    return registry;
}

Command* findCommand(const QString& name)
{
    for (auto& c : commandRegistry())
        if (c->name() == name) return c.get();
    return nullptr;
}
