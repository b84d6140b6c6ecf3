#pragma once

class QLocale;

// Qt's own texts (standard buttons, file dialogs, calendar) in Simplified
// Chinese like the rest of the program, whatever the system's locale.
namespace QtTranslation {

// Installs Qt's Simplified Chinese translation into the running
// application, once; false when it is not installed on this system.
bool installChinese();
// The locale for widgets that name months and days (calendars, date boxes).
QLocale chineseLocale();

} // namespace QtTranslation
