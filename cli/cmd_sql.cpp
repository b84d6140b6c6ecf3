/*
 * Registers the sql command, which prepares the one statement on a Database opened here rather
 * than through the context's connection. It writes the column names as a TSV header, then steps
 * through every row, writing its values.
 */
#include "cli/command.h"
#include "store/database.h"
#include "store/tsvwriter.h"

namespace {

class SqlCommand : public Command {
public:
    QString name() const override { return QStringLiteral("sql"); }
    QString usage() const override { return QStringLiteral("sql STATEMENT"); }
    QString description() const override { return QStringLiteral("run one SQL statement, rows as TSV"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        if (args.size() != 1) throw UsageError{QStringLiteral("sql takes one statement")};
        auto db = Database::open(ctx.databasePath);
        Statement st(*db, args[0]);
        const int n = st.columnCount();
        TsvWriter tsv(ctx.out);
        // A statement with no result columns, such as an update, prints no header and no rows;
        // step() still runs it.
        if (n > 0) {
            QStringList names;
            for (int i = 0; i < n; ++i) names << st.column(i).name;
            tsv.writeRow(names);
        }
        while (st.step()) {
            std::vector<Value> values;
            for (int i = 0; i < n; ++i) values.push_back(st.value(i));
            tsv.writeRow(values);
        }
        return 0;
    }
};

CommandRegistration<SqlCommand> reg;

} // namespace
