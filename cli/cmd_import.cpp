#include "store/database.h"
#include "cli/command.h"
#include "cli/stdoutpanel.h"
#include "import/damagedlines.h"
#include "import/sheetchoiceneeded.h"
#include "import/spreadsheetimport.h"

namespace {

class ImportCommand : public Command {
public:
    QString name() const override { return QStringLiteral("import"); }
    QString usage() const override { return QStringLiteral("import [--sheet NAME] [--skip-bad] FILE"); }
    QString description() const override
    {
        return QStringLiteral("import a punch export (.xls, .xlsx, .csv) or a clock's log (.dat, .txt); "
                              "--skip-bad imports a log whose damaged lines would refuse it");
    }
    int execute(CliContext& ctx, const QStringList& args) override
    {
        QStringList files;
        SpreadsheetImport::Options options;
        QString& sheet = options.sheetName;
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--skip-bad")) options.skipDamaged = true;
            else if (args[i] != QLatin1String("--sheet")) files << args[i];
            else if (i + 1 < args.size() && !args[i + 1].isEmpty()) sheet = args[++i];
            else throw UsageError{QStringLiteral("--sheet needs a sheet name")};
        }
        if (files.size() != 1) throw UsageError{QStringLiteral("import takes one file")};
        const QString& file = files.front();
        StdoutPanel panel(ctx.out);
        try {
            SpreadsheetImport::run(ctx.database(), panel, file, options);
        } catch (const SheetChoiceNeeded& e) {
            QString hint = QStringLiteral("。请用 --sheet 工作表名 指定要导入的工作表");
            if (!e.sheets().empty()) hint += QStringLiteral("，例如 --sheet \"%1\"").arg(e.sheets().front().name);
            throw CommandRefused(e.message() + hint);
        } catch (const DamagedLines& e) {
            throw CommandRefused(e.message() + QStringLiteral("。要跳过这些行、导入其余记录，请加 --skip-bad"));
        }
        return 0;
    }
};

CommandRegistration<ImportCommand> reg;

} // namespace
