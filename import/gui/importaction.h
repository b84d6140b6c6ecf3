#pragma once
#include "import/spreadsheetimport.h"
#include <QString>

class JobRunner;
class QWidget;
class Session;

// "导入数据": asks for the export, shows what the import would make of it
// ("导入预览", where the sheet, the title row and the columns may be set),
// then imports it in the background. A cancelled dialog changes nothing;
// errors are shown in a message box.
void importFromDialog(QWidget* parent, Session& session, JobRunner& runner);

// The status bar's line after an import: "已导入 885 条记录（跳过 0 行）".
QString importOutcomeText(const SpreadsheetImport::Outcome& outcome);
