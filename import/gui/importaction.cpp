#include "import/gui/importaction.h"
#include "widgets/dialogs.h"
#include "session/session.h"
#include "import/damagedlines.h"
#include "import/sheetchoiceneeded.h"
#include "import/spreadsheetimport.h"
#include <QFileInfo>

namespace {

// The sheet the user picks from the list, or nothing for Cancel.
QString askForSheet(QWidget* parent, const SheetChoiceNeeded& choice)
{
    QStringList items;
    for (const SheetSummary& s : choice.sheets()) items << SheetChoiceNeeded::describe(s);
    const QString prompt = QStringLiteral("“%1”中没有名为“%2”的工作表。请选择要导入的工作表：")
                               .arg(QFileInfo(choice.path()).fileName(), choice.wanted());
    const int index = Dialogs::chooseItem(parent, QStringLiteral("选择工作表"), prompt, items);
    return index < 0 ? QString() : choice.sheets()[index].name;
}

} // namespace

QString importOutcomeText(const SpreadsheetImport::Outcome& outcome)
{
    return QStringLiteral("已导入 %1 条记录（跳过 %2 行）")
        .arg(outcome.read)
        .arg(outcome.skippedWithoutTime + outcome.withoutNumber + outcome.damagedSkipped);
}

void importFromDialog(QWidget* parent, Session& session)
{
    guarded(parent, [&] {
        session.requireIdle();
        const QString path = Dialogs::openFileName(parent, QStringLiteral("导入数据"),
                                                   QStringLiteral("考勤数据 (*.xls *.xlsx *.csv *.dat *.txt)"));
        if (path.isEmpty()) return;
        SpreadsheetImport::Options options;
        SpreadsheetImport::Outcome outcome;
        for (;;) {
            try {
                outcome = SpreadsheetImport::run(session, path, options);
                break;
            } catch (const SheetChoiceNeeded& choice) {
                options.sheetName = askForSheet(parent, choice);
                if (options.sheetName.isEmpty()) return;
            } catch (const DamagedLines& damaged) {
                if (options.skipDamaged || !Dialogs::confirm(parent, damaged.message() + QStringLiteral("\n\n跳过这些行，导入其余记录？")))
                    return;
                options.skipDamaged = true;
            }
        }
        session.reportOutcome(importOutcomeText(outcome));
    });
}
