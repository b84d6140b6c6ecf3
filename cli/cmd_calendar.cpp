/*
 * Registers the calendar command. It checks for a yyyy-MM-dd date and the word work or rest,
 * stores the choice through WorkCalendar::setDay, and echoes the date and word as one
 * tab-separated line.
 */
#include "store/database.h"
#include "cli/command.h"
#include "reports/workcalendar.h"

namespace {

class CalendarCommand : public Command {
public:
    QString name() const override { return QStringLiteral("calendar"); }
    QString usage() const override { return QStringLiteral("calendar YYYY-MM-DD work|rest"); }
    QString description() const override { return QStringLiteral("mark one date as a workday or a rest day"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (args.size() != 2) throw UsageError{QStringLiteral("calendar takes a date and work or rest")};
        const QDate day = QDate::fromString(args[0], QStringLiteral("yyyy-MM-dd"));
        // A date that does not exist, such as 2023-02-30, gives an invalid QDate and is refused
        // here.
        if (!day.isValid()) throw UsageError{QStringLiteral("“%1” is no date YYYY-MM-DD").arg(args[0])};
        if (args[1] != QLatin1String("work") && args[1] != QLatin1String("rest"))
            throw UsageError{QStringLiteral("calendar takes work or rest, not “%1”").arg(args[1])};
        // The flag is true only for "work"; the check above leaves "rest" as the only other value.
        WorkCalendar::setDay(ctx.database(), day, args[1] == QLatin1String("work"));
        ctx.out << day.toString(Qt::ISODate) << '\t' << args[1] << '\n';
        return 0;
    }
};

CommandRegistration<CalendarCommand> reg;

} // namespace
