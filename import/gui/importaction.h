#pragma once
#include "import/spreadsheetimport.h"
#include <QString>

class QWidget;
class Session;

// "导入数据": asks for the export, then imports it; asks which
// sheet when a workbook of several names none like the file. A cancelled
// dialog changes nothing; errors are shown in a message box.
void importFromDialog(QWidget* parent, Session& session);

// The status bar's line after an import: "已导入 885 条记录（跳过 0 行）".
QString importOutcomeText(const SpreadsheetImport::Outcome& outcome);
