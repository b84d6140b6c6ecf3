#include "store/database.h"
#include "cli/command.h"
#include "cli/stdoutpanel.h"
#include "import/sheetchoiceneeded.h"
#include "import/spreadsheetimport.h"

namespace {

class ImportCommand : public Command {
public:
    QString name() const override { return QStringLiteral("import"); }
    QString usage() const override { return QStringLiteral("import [--sheet NAME] FILE"); }
    QString description() const override { return QStringLiteral("import a punch export (.xls, .xlsx, .csv)"); }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        QStringList files;
        QString sheet;
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] != QLatin1String("--sheet")) files << args[i];
            else if (i + 1 < args.size() && !args[i + 1].isEmpty()) sheet = args[++i];
            else throw UsageError{QStringLiteral("--sheet needs a sheet name")};
        }
        if (files.size() != 1) throw UsageError{QStringLiteral("import takes one file")};
        const QString& file = files.front();
        StdoutPanel panel(ctx.out);
        try {
            SpreadsheetImport::run(ctx.database(), panel, file, sheet);
        } catch (const SheetChoiceNeeded& e) {
            QString hint = QStringLiteral("。请用 --sheet 工作表名 指定要导入的工作表");
            if (!e.sheets().empty()) hint += QStringLiteral("，例如 --sheet \"%1\"").arg(e.sheets().front().name);
            throw CommandRefused(e.message() + hint);
        }
        return 0;
    }
};

CommandRegistration<ImportCommand> reg;

} // namespace
