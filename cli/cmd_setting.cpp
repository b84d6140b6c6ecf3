/*
 * Registers the setting command, which reads or writes the threshold minutes through a Thresholds
 * object built on the session. The Settings table pairs each command-line name with its kind and
 * meaning. With no argument every row prints, with a name only its row, and with a name and value
 * the value is stored and shown beside the old one.
 */
#include "cli/command.h"
#include "session/session.h"
#include "settings/thresholds.h"

namespace {

struct Named {
    const char* name;
    Thresholds::Kind kind;
    const char* meaning;
};

const Named Settings[] = {
    {"grace", Thresholds::Kind::Grace, "minutes late not yet counted as late (分钟内不计迟到)"},
    {"missing", Thresholds::Kind::Missing, "minutes late or early counted as a missed punch (分钟记未打卡)"},
};

class SettingCommand : public Command {
public:
    QString name() const override { return QStringLiteral("setting"); }
    QString usage() const override { return QStringLiteral("setting [grace|missing [MINUTES]]"); }
    QString description() const override
    {
        return QStringLiteral("show or set the analysis thresholds, as the settings window does");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (args.size() > 2) throw UsageError{QStringLiteral("setting takes a name and a value at most")};
        Thresholds thresholds(ctx.session());
        const Named* chosen = nullptr;
        // args.value(0) is empty when no argument was given, which matches no name and leaves
        // chosen null; a bad name is caught below.
        for (const Named& n : Settings)
            if (args.value(0) == QLatin1String(n.name)) chosen = &n;
        if (!args.isEmpty() && !chosen) throw UsageError{QStringLiteral("setting names: grace, missing")};
        if (args.size() == 2) {
            // Read before storing for the "was" column; the new value is read back from storage
            // rather than echoing args[1].
            const QString before = thresholds.storedText(chosen->kind);
            thresholds.store(chosen->kind, args[1]);
            ctx.out << chosen->name << '\t' << thresholds.storedText(chosen->kind) << "\t(was " << before << ")\n";
            return 0;
        }
        // With chosen null, which here means no arguments, every row prints; otherwise only the
        // chosen row.
        for (const Named& n : Settings)
            if (!chosen || chosen == &n)
                ctx.out << n.name << '\t' << thresholds.storedText(n.kind) << '\t' << n.meaning << '\n';
        return 0;
    }
};

CommandRegistration<SettingCommand> reg;

} // namespace
