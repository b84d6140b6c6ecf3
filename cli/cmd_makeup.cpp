#include "session/session.h"
#include "cli/command.h"
#include "review/bulkmakeup.h"
#include "review/makeup.h"
#include "review/punchgrid.h"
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

const QStringList PunchColumns = QString::fromLatin1("id,bm,xm,ygbh,dksj,bz,js,nyr,shi").split(u',');

// The punch list's current row under its header.
void printCurrentPunch(QTextStream& out, const DataSet& list)
{
    TsvWriter tsv(out);
    tsv.writeRow(PunchColumns);
    std::vector<Value> values;
    for (const QString& column : PunchColumns) values.push_back(list.value(column));
    tsv.writeRow(values);
}

// makeup SLOTTIME YGBH:DATE...: a date never holds a colon, so the number ends
// at the last one, and the old form's second argument (a date) never has one.
int enterMany(CliContext& ctx, const QStringList& args)
{
    Session& session = ctx.session();
    session.openLists();
    DataSet& employees = session.employeeList();
    std::vector<EmployeeDay> cells;
    for (int i = 1; i < args.size(); ++i) {
        const int colon = int(args[i].lastIndexOf(u':'));
        const QString ygbh = args[i].left(colon);
        const DateTime day = readDay(args[i].mid(colon + 1));
        if (!PunchGrid::selectEmployee(session, ygbh))
            throw CommandRefused(QStringLiteral("人员列表中没有编号为 %1 的人员").arg(ygbh));
        cells.push_back({employees.text(QStringLiteral("bm")), employees.text(QStringLiteral("xm")), ygbh,
                         QDate(day.year(), day.month(), day.day())});
    }
    const qint64 before = session.db().scalar(QStringLiteral("select ifnull(max(id),0) from kqk")).toInt();
    const int n = BulkMakeup::enter(session, cells, args[0]);
    const QueryResult added = session.db().query(
        QStringLiteral("select id,bm,xm,ygbh,dksj,bz,js,nyr,shi from kqk where id>:id order by id"), {{":id", Value(before)}});
    TsvWriter tsv(ctx.out);
    tsv.writeRow(PunchColumns);
    for (const auto& row : added.rows) tsv.writeRow(row);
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
        if (args.size() >= 2 && args[1].contains(u':')) {
            for (int i = 1; i < args.size(); ++i)
                if (!args[i].contains(u':')) throw UsageError{QStringLiteral("“%1” is no YGBH:DATE").arg(args[i])};
            return enterMany(ctx, args);
        }
        if (args.size() != 3) throw UsageError{QStringLiteral("makeup takes YGBH, DATE and SLOTTIME")};
        const DateTime day = readDay(args[1]);
        Session& session = ctx.session();
        session.openLists();
        if (!PunchGrid::selectEmployee(session, args[0]))
            throw CommandRefused(QStringLiteral("人员列表中没有编号为 %1 的人员").arg(args[0]));
        Makeup::enter(session, DateTexts::formatDate(day), args[2]);
        printCurrentPunch(ctx.out, session.punchList());
        return 0;
    }
};

CommandRegistration<MakeupCommand> reg;

} // namespace
