#pragma once
#include "review/employeeday.h"
#include <QStringList>
#include <vector>

class Database;
class Session;

// Make-up punches for many employee-days at once, each entered as the make-up
// window enters one, all in one transaction: either every punch is entered or
// none.
namespace BulkMakeup {

// The distinct slot times of the shifts ("8:00"), in time order.
QStringList slotTimes(Database& db);

// Refused for no cells, for an employee (department, name and number) without
// punches, an invalid day or a slot time that does not read as a time.
// Returns the punches entered.
int enter(Database& db, const std::vector<EmployeeDay>& cells, const QString& slotTime);

// The same from a window: refused during an analysis run; afterwards the
// employee that was selected is selected again and the punch list re-read.
int enter(Session& session, const std::vector<EmployeeDay>& cells, const QString& slotTime);

} // namespace BulkMakeup
