/*
 * Registers the leave command, which has three subcommands chosen by the first argument. add and
 * remove go through LeaveRegister, print the written or removed entries as TSV under a fixed
 * header, and send the register's notes to the error stream. list reads LeaveBook::entries for an
 * optional month and employee, and prints only the header when no database exists. Names come from
 * LeaveBook::latestNames, looked up once per employee number.
 */
#include "cli/command.h"
#include "review/leaveregister.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/tsvwriter.h"
#include <map>

namespace {

// Trims the text, accepts the short date format or ISO, and keeps only the calendar day.
QDate parseDay(const QString& text)
{
    DateTime d;
    if (!DateTexts::tryParseDateOrIso(text.trimmed(), d))
        throw UsageError{QStringLiteral("“%1” is no date (%2 or yyyy-MM-dd)").arg(text, DateTexts::shortDateFormat())};
    return QDate(d.year(), d.month(), d.day());
}

class LeaveCommand : public Command {
public:
    QString name() const override { return QStringLiteral("leave"); }
    QString usage() const override
    {
        return QStringLiteral("leave add YGBH TYPE FROM TO [--am|--pm] [--note TEXT] | list [YYYY-MM] [--ygbh N] | "
                              "remove ID...");
    }
    QString description() const override
    {
        return QStringLiteral("register leave, business trips and time out (TYPE one of %1), list or remove entries")
            .arg(LeaveTypes::namesText());
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        // With no arguments, value(0) is empty and falls through to the usage error.
        const QString what = args.value(0);
        const QStringList rest = args.mid(1);
        if (what == QLatin1String("add")) return add(ctx, rest);
        if (what == QLatin1String("list")) return list(ctx, rest);
        if (what == QLatin1String("remove")) return remove(ctx, rest);
        throw UsageError{QStringLiteral("leave takes add, list or remove")};
    }

private:
    static void printHeader(CliContext& ctx) { ctx.out << "id\tygbh\txm\ttype\tfrom\tto\thalf\tnote\n"; }

    static void print(CliContext& ctx, Database& db, const std::vector<LeaveEntry>& entries)
    {
        // Caches one name per number, so many entries for one employee query the database once.
        std::map<QString, QString> names;
        for (const LeaveEntry& e : entries) {
            auto it = names.find(e.ygbh);
            if (it == names.end()) it = names.emplace(e.ygbh, LeaveBook::latestNames(db, e.ygbh).second).first;
            ctx.out << e.id << '\t' << TsvWriter::field(e.ygbh) << '\t' << TsvWriter::field(it->second) << '\t'
                    << e.typeName() << '\t' << e.from.toString(Qt::ISODate) << '\t' << e.to.toString(Qt::ISODate) << '\t'
                    << LeaveBook::halfKey(e.half) << '\t' << TsvWriter::field(e.note) << '\n';
        }
    }

    static int add(CliContext& ctx, QStringList args)
    {
        LeaveEntry e;
        std::optional<LeaveHalf> half;
        // Options are removed in place, so i advances only past positionals. Options may mix with
        // them anywhere: "add 7 TYPE --note flu 2024-03-01 2024-03-02" leaves four positionals.
        for (int i = 0; i < args.size();) {
            const QString& a = args[i];
            if (a == QLatin1String("--am") || a == QLatin1String("--pm")) {
                // A second --am or --pm is refused, even if it repeats the first.
                if (half) throw UsageError{QStringLiteral("give --am or --pm once")};
                half = a == QLatin1String("--am") ? LeaveHalf::Am : LeaveHalf::Pm;
                args.removeAt(i);
            } else if (a == QLatin1String("--note")) {
                // The argument after --note is taken as is, even if it starts with "--".
                if (i + 1 >= args.size()) throw UsageError{QStringLiteral("--note needs a text")};
                e.note = args[i + 1];
                args.remove(i, 2);
            } else ++i;
        }
        if (args.size() != 4) throw UsageError{QStringLiteral("leave add takes YGBH TYPE FROM TO")};
        e.ygbh = args[0];
        const std::optional<int> type = LeaveTypes::fromName(args[1].trimmed());
        if (!type)
            throw CommandRefused(QStringLiteral("未知的请假类型“%1”，应为：%2").arg(args[1], LeaveTypes::namesText()));
        e.type = *type;
        e.from = parseDay(args[2]);
        e.to = parseDay(args[3]);
        // Without --am or --pm the entry covers whole days.
        e.half = half.value_or(LeaveHalf::All);
        Database& db = ctx.database();
        LeaveRegister reg(db);
        // What is printed is the entry add returns, not the one built here.
        const LeaveEntry written = reg.add(e);
        printHeader(ctx);
        print(ctx, db, {written});
        for (const QString& n : reg.notes()) ctx.err << n << '\n';
        return 0;
    }

    static int list(CliContext& ctx, QStringList args)
    {
        QString ygbh;
        // --ygbh may stand before or after the month; it and its value are removed before the
        // remaining arguments are counted.
        const int at = args.indexOf(QStringLiteral("--ygbh"));
        if (at >= 0) {
            if (at + 1 >= args.size()) throw UsageError{QStringLiteral("--ygbh needs a number")};
            ygbh = args[at + 1];
            args.remove(at, 2);
        }
        if (args.size() > 1) throw UsageError{QStringLiteral("leave list takes at most a month YYYY-MM")};
        QDate first, last;
        if (!args.isEmpty()) {
            // Appending "-01" parses the month as its first day, and last becomes its final day,
            // e.g. 2024-02 gives 2024-02-01 to 2024-02-29.
            first = QDate::fromString(args[0] + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
            if (!first.isValid()) throw UsageError{QStringLiteral("“%1” is no month YYYY-MM").arg(args[0])};
            last = first.addDays(first.daysInMonth() - 1);
        }
        printHeader(ctx);
        Database* db = ctx.databaseIfExists();
        if (db) print(ctx, *db, LeaveBook::entries(*db, first, last, ygbh));
        return 0;
    }

    static int remove(CliContext& ctx, const QStringList& args)
    {
        if (args.isEmpty()) throw UsageError{QStringLiteral("leave remove takes one or more ids")};
        QList<qint64> ids;
        for (const QString& a : args) {
            bool ok = false;
            const qint64 id = a.toLongLong(&ok);
            // Every id is checked before the database is opened, so one bad id, zero or a negative
            // refuses the whole list.
            if (!ok || id <= 0) throw UsageError{QStringLiteral("“%1” is no entry id").arg(a)};
            ids << id;
        }
        Database& db = ctx.database();
        LeaveRegister reg(db);
        const std::vector<LeaveEntry> removed = reg.remove(ids);
        printHeader(ctx);
        print(ctx, db, removed);
        for (const QString& n : reg.notes()) ctx.err << n << '\n';
        return 0;
    }
};

CommandRegistration<LeaveCommand> reg;

} // namespace
