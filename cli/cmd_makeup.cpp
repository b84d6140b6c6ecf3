/*
 * Registers the makeup command, which enters make-up punches in two forms. The first takes one
 * employee, date and slot time and goes through Makeup::enter; the kqk rows from the id it returns
 * are then printed. The second takes a slot time followed by YGBH:DATE pairs and goes through
 * BulkMakeup::enter, printing every row above the largest id held before the call. Unknown
 * employee numbers are refused in both forms.
 */
#include "cli/command.h"
#include "review/bulkmakeup.h"
#include "review/makeup.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/tsvwriter.h"

namespace {

DateTime readDay(const QString& text)
{
    DateTime day;
    if (!DateTexts::tryParseDateOrIso(text, day))
        throw CommandRefused(QStringLiteral("“%1”不是日期（%2 或 yyyy-MM-dd）").arg(text, DateTexts::shortDateFormat()));
    return day;
}

// The employee list's first entry with the number: its department and name.
std::pair<QString, QString> employeeEntry(Database& db, const QString& ygbh)
{
    // Grouping gives one row per distinct department and name; with no order by, the first is
    // whichever the query returns first.
    const QueryResult r = db.query(QStringLiteral("select bm, xm from kqk where ygbh=:ygbh group by bm, xm, ygbh"),
                                   {{":ygbh", Value(ygbh)}});
    if (r.rows.empty()) throw CommandRefused(QStringLiteral("人员列表中没有编号为 %1 的人员").arg(ygbh));
    return {r.rows[0][0].toText(), r.rows[0][1].toText()};
}

void printRowsFrom(QTextStream& out, Database& db, qint64 firstId)
{
    TsvWriter(out).writeResult(db.query(
        QStringLiteral("select id,bm,xm,ygbh,dksj,bz,js,nyr,shi from kqk where id>=:id order by id"), {{":id", Value(firstId)}}));
}

// makeup SLOTTIME YGBH:DATE...: a date never holds a colon, so the number ends
// at the last one, and the old form's second argument (a date) never has one.
int enterMany(CliContext& ctx, Database& db, const QStringList& args)
{
    std::vector<EmployeeDay> cells;
    for (int i = 1; i < args.size(); ++i) {
        // execute has checked that every pair holds a colon, so colon is never -1; e.g.
        // "A:12:2024-03-01" splits into number "A:12" and date "2024-03-01".
        const int colon = int(args[i].lastIndexOf(u':'));
        const QString ygbh = args[i].left(colon);
        const DateTime day = readDay(args[i].mid(colon + 1));
        // Each number is checked before anything is entered, so one unknown number refuses the
        // whole batch.
        const auto [bm, xm] = employeeEntry(db, ygbh);
        cells.push_back({bm, xm, ygbh, QDate(day.year(), day.month(), day.day())});
    }
    // This is the largest id before the batch, and printing starts just after it, e.g. a maximum
    // of 340 prints ids 341 onward.
    const qint64 before = db.scalar(QStringLiteral("select ifnull(max(id),0) from kqk")).toInt();
    const int n = BulkMakeup::enter(db, cells, args[0]);
    printRowsFrom(ctx.out, db, before + 1);
    // The count goes to the error stream, so standard output holds only the TSV rows.
    ctx.err << n << " make-up punches entered\n";
    return 0;
}

class MakeupCommand : public Command {
public:
    QString name() const override { return QStringLiteral("makeup"); }
    QString usage() const override { return QStringLiteral("makeup YGBH DATE SLOTTIME | makeup SLOTTIME YGBH:DATE..."); }
    QString description() const override
    {
        return QStringLiteral("enter make-up punches (补卡), several in one transaction; prints the new rows");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        // The second argument decides the form: the old form's date never holds a colon, so a
        // colon there means YGBH:DATE pairs.
        if (args.size() >= 2 && args[1].contains(u':')) {
            for (int i = 1; i < args.size(); ++i)
                if (!args[i].contains(u':')) throw UsageError{QStringLiteral("“%1” is no YGBH:DATE").arg(args[i])};
            return enterMany(ctx, ctx.database(), args);
        }
        if (args.size() != 3) throw UsageError{QStringLiteral("makeup takes YGBH, DATE and SLOTTIME")};
        const DateTime day = readDay(args[1]);
        Database& db = ctx.database();
        const QString xm = employeeEntry(db, args[0]).second;
        // The department comes from Makeup::departmentOf, while the name comes from the employee
        // list entry.
        const MakeupPunch punch{Makeup::departmentOf(db, args[0]), xm, args[0], DateTexts::formatDate(day), args[2]};
        // The id Makeup::enter returns is the first row printed.
        printRowsFrom(ctx.out, db, Makeup::enter(db, punch));
        return 0;
    }
};

CommandRegistration<MakeupCommand> reg;

} // namespace
