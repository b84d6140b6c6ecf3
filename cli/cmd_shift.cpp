/*
 * Registers the shift command, a dispatcher over subcommands. Each subcommand checks its argument
 * count, calls one ShiftCommands function on the database and prints the message string it
 * returns. list differs: it reads through databaseIfExists, so with no database file it prints the
 * header and nothing more. Every other subcommand goes through ctx.database(), which opens the
 * database without first checking that the file exists.
 */
#include "cli/command.h"
#include "settings/shiftcommands.h"
#include "store/tsvwriter.h"

namespace {

class ShiftCommand : public Command {
public:
    QString name() const override { return QStringLiteral("shift"); }
    QString usage() const override
    {
        return QStringLiteral("shift list | add NAME HH:MM... | remove NAME | rename OLD NEW | switch NAME on|off | "
                              "except NAME --add TEXT|--remove TEXT");
    }
    QString description() const override { return QStringLiteral("list and set up the shifts, as the settings window does"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        // args.value(0) is empty when no subcommand was given; that matches no branch and ends in
        // the final usage error.
        const QString what = args.value(0);
        const QStringList rest = args.mid(1);
        if (what == QLatin1String("list")) {
            if (!rest.isEmpty()) throw UsageError{QStringLiteral("shift list takes no arguments")};
            list(ctx);
            return 0;
        }
        Database& db = ctx.database();
        QString done;
        if (what == QLatin1String("add")) {
            if (rest.size() < 2) throw UsageError{QStringLiteral("shift add needs a name and at least one slot time")};
            done = ShiftCommands::add(db, rest[0], rest.mid(1));
        } else if (what == QLatin1String("remove")) {
            if (rest.size() != 1) throw UsageError{QStringLiteral("shift remove takes one name")};
            done = ShiftCommands::remove(db, rest[0]);
        } else if (what == QLatin1String("rename")) {
            if (rest.size() != 2) throw UsageError{QStringLiteral("shift rename takes the old name and the new one")};
            done = ShiftCommands::rename(db, rest[0], rest[1]);
        } else if (what == QLatin1String("switch")) {
            // Only the literal words on and off are accepted; any other word is a usage error
            // rather than being read as off.
            if (rest.size() != 2 || (rest[1] != QLatin1String("on") && rest[1] != QLatin1String("off")))
                throw UsageError{QStringLiteral("shift switch takes a name and on or off")};
            done = ShiftCommands::setSwitch(db, rest[0], rest[1] == QLatin1String("on"));
        } else if (what == QLatin1String("except")) {
            // Exactly three arguments: the shift name, the flag, then the exception text. The flag
            // picks addException or removeException below.
            if (rest.size() != 3 || (rest[1] != QLatin1String("--add") && rest[1] != QLatin1String("--remove")))
                throw UsageError{QStringLiteral("shift except takes a name, then --add TEXT or --remove TEXT")};
            done = rest[1] == QLatin1String("--add") ? ShiftCommands::addException(db, rest[0], rest[2])
                                                     : ShiftCommands::removeException(db, rest[0], rest[2]);
        } else {
            throw UsageError{QStringLiteral("shift takes list, add, remove, rename, switch or except")};
        }
        ctx.out << done << '\n';
        return 0;
    }

private:
    // The header is written before the file check, so a missing database still yields the column
    // names and no rows.
    static void list(CliContext& ctx)
    {
        ctx.out << "shift\tswitch\texceptions\tslots\n";
        Database* db = ctx.databaseIfExists();
        if (!db) return;
        // Each text field passes through TsvWriter::field, and the slot list is joined with single
        // spaces into one column.
        for (const ShiftSummary& s : ShiftCommands::list(*db))
            ctx.out << TsvWriter::field(s.name) << '\t' << (s.on ? "on" : "off") << '\t' << TsvWriter::field(s.exceptions)
                    << '\t' << TsvWriter::field(s.slotList.join(u' ')) << '\n';
    }
};

CommandRegistration<ShiftCommand> reg;

} // namespace
