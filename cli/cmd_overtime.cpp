/*
 * Registers the overtime command, which shows the two settings the monthly sheet uses to count
 * overtime and, when options are given, changes them first. Given values are parsed within their
 * ranges onto the stored settings, so an option left out keeps its stored value. The settings are
 * then read back and printed, or defaults are shown when no database exists.
 */
#include "cli/command.h"
#include "session/overtimesettings.h"
#include "store/database.h"

namespace {

class OvertimeCommand : public Command {
public:
    QString name() const override { return QStringLiteral("overtime"); }
    QString usage() const override { return QStringLiteral("overtime [--threshold MINUTES] [--unit MINUTES]"); }
    QString description() const override
    {
        return QStringLiteral("show or set how the monthly sheet counts overtime: a day's overtime under the threshold "
                              "(0-600 minutes) counts nothing, the rest is rounded down to the unit (1-240 minutes)");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        QString threshold, unit;
        // Arguments are read as option-value pairs; an odd count leaves the last option without a
        // value and is refused.
        for (int i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size()) throw UsageError{QStringLiteral("%1 needs a number of minutes").arg(args[i])};
            if (args[i] == QLatin1String("--threshold")) threshold = args[i + 1];
            else if (args[i] == QLatin1String("--unit")) unit = args[i + 1];
            else throw UsageError{QStringLiteral("overtime takes --threshold and --unit, not “%1”").arg(args[i])};
        }
        if (!args.isEmpty()) {
            Database& db = ctx.database();
            OvertimeSettings s = OvertimeSettings::read(db);
            // Only options that were given are parsed; the other field keeps what read returned.
            if (!threshold.isNull())
                s.thresholdMinutes = OvertimeSettings::parse(threshold, 0, OvertimeSettings::MaxThreshold, "加班起算时间");
            if (!unit.isNull()) s.unitMinutes = OvertimeSettings::parse(unit, 1, OvertimeSettings::MaxUnit, "加班计算单位");
            OvertimeSettings::store(db, s);
        }
        Database* db = ctx.databaseIfExists();
        // After a store the database exists, so this prints what was just written; with no
        // database at all, OvertimeSettings' defaults are shown.
        const OvertimeSettings s = db ? OvertimeSettings::read(*db) : OvertimeSettings{};
        ctx.out << "threshold\t" << s.thresholdMinutes << "\tminutes of overtime below which a day counts none (加班起算)\n"
                << "unit\t" << s.unitMinutes << "\tminutes overtime is rounded down to (加班单位)\n";
        return 0;
    }
};

CommandRegistration<OvertimeCommand> reg;

} // namespace
