#pragma once

class QWidget;
class Session;

// SpeedButton1Click's work: asks for the export, then imports it; asks which
// sheet when a workbook of several names none like the file. A cancelled
// dialog changes nothing; errors are shown in a message box.
void importFromDialog(QWidget* parent, Session& session);
