/*
 * Registers the correct command, which applies one of the punch grid's ten numbered corrections to
 * one kqk row. It reads the row's employee number, date, department and name, then looks the key
 * up with correctionItem. An item without a command only prints a date. Otherwise the item's
 * member function runs on a Corrections object, and all of that employee's punches are printed as
 * TSV.
 */
#include "cli/command.h"
#include "store/database.h"
#include "review/correctionmenu.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "store/tsvwriter.h"

namespace {

// The employee's punches as the punch grid shows them after the command: in
// time order, a row the command entered appended last.
void printPunches(QTextStream& out, Database& db, const Value& ygbh, qint64 inserted)
{
    // "id=:inserted" is false (0) for every row but the inserted one, so that row sorts last; with
    // -1 no row matches and the order is plain dksj, then id.
    const QueryResult r = db.query(QStringLiteral("select id,bm,xm,ygbh,dksj,bz,js,nyr,shi from kqk where ygbh=:ygbh "
                                                  "order by id=:inserted, dksj, id"),
                                   {{":ygbh", ygbh}, {":inserted", Value(inserted)}});
    TsvWriter(out).writeResult(r);
}

class CorrectCommand : public Command {
public:
    QString name() const override { return QStringLiteral("correct"); }
    QString usage() const override { return QStringLiteral("correct KEY ROWID"); }
    QString description() const override
    {
        return QStringLiteral("correction KEY (0-9) of the punch grid's menu on the kqk row ROWID; prints the employee's punches");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (args.size() != 2) throw UsageError{QStringLiteral("correct takes KEY and ROWID")};
        bool keyOk = false, idOk = false;
        const int key = args[0].toInt(&keyOk);
        const qint64 id = args[1].toLongLong(&idOk);
        // The size check refuses forms such as "07" or "+3" that toInt would accept.
        if (!keyOk || key < 0 || key > 9 || args[0].size() != 1) throw UsageError{QStringLiteral("KEY is 0 to 9")};
        if (!idOk) throw UsageError{QStringLiteral("ROWID is a whole number")};

        Database& db = ctx.database();
        const QueryResult r = db.query(QStringLiteral("select ygbh, nyr, bm, xm from kqk where id=:id"), {{":id", Value(id)}});
        if (r.rows.empty()) throw CommandRefused(QStringLiteral("没有 id 为 %1 的打卡记录").arg(id));
        const auto& row = r.rows[0];
        // A row without a number belongs to no employee's list, so there would be no punches to
        // print afterwards.
        if (row[0].isNull())
            throw CommandRefused(QStringLiteral("id 为 %1 的记录没有编号，不在任何人的打卡列表中").arg(id));

        const CorrectionItem& item = correctionItem(key);
        if (!item.command) {
            // For an item without a command, only the make-up date derived from the row's nyr is
            // shown, and nothing is changed.
            ctx.out << DateTexts::formatDate(Corrections::makeupDate(row[1].toText())) << '\n';
            return 0;
        }
        // The row names the employee, the day and, for "&5", the people of the new row.
        const CorrectionTarget target{id, Value(row[0].toText()), row[1].toText(), row[2].toText(), row[3].toText()};
        Corrections corrections(db);
        (corrections.*item.command)(target);
        // Only an item shown as appended asks for the new row's id; any other gives -1, keeping
        // the plain time order.
        const qint64 inserted = item.shown == CorrectionItem::Shown::Appended ? corrections.insertedRow() : -1;
        printPunches(ctx.out, db, target.ygbh, inserted);
        return 0;
    }
};

CommandRegistration<CorrectCommand> reg;

} // namespace
