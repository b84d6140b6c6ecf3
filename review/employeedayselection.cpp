/*
 * Moves the employee list to the first row whose bm, xm and ygbh all match the cell. Then, if the
 * cell's day is valid, it moves the punch list to the first row whose nyr parses to that day and
 * makes that nyr the highlighted day.
 */
#include "review/employeedayselection.h"
#include "session/session.h"
#include "store/datetexts.h"

bool selectEmployeeDay(Session& session, const EmployeeDay& cell)
{
    DataSet& employees = session.employeeList();
    if (!employees.isOpen()) session.openLists();
    const int bm = employees.fieldIndex(QStringLiteral("bm")), xm = employees.fieldIndex(QStringLiteral("xm")),
              ygbh = employees.fieldIndex(QStringLiteral("ygbh"));
    int found = -1;
    // The loop stops at the first match, so duplicate entries select the earliest one.
    for (int r = 0; r < employees.recordCount() && found < 0; ++r)
        if (employees.valueAt(r, ygbh).toText() == cell.ygbh && employees.valueAt(r, bm).toText() == cell.bm &&
            employees.valueAt(r, xm).toText() == cell.xm)
            found = r;
    if (found < 0) return false;
    employees.moveTo(found);
    // An invalid day selects only the employee and still counts as found.
    if (!cell.day.isValid()) return true;
    DataSet& punches = session.punchList();
    const int nyr = punches.fieldIndex(QStringLiteral("nyr"));
    // If the punch list has no nyr field, the loop is skipped and only the employee is selected.
    for (int r = 0; nyr >= 0 && r < punches.recordCount(); ++r) {
        const QString text = punches.valueAt(r, nyr).toText();
        DateTime d;
        if (DateTexts::tryParseDateOrIso(text.trimmed(), d) && QDate(d.year(), d.month(), d.day()) == cell.day) {
            punches.moveTo(r);
            // The highlighted day is the nyr text as stored, not a reformatted date.
            session.setHighlightDay(text);
            return true;
        }
    }
    return true;
}
