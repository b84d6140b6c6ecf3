#pragma once
#include "review/employeeday.h"
#include <QStringList>
#include <vector>

class Database;
class Session;

// Make-up punches for many employee-days at once, each entered as the make-up
// window enters one (through the punch list, for the selected employee), all
// in one transaction: either every punch is entered or none.
namespace BulkMakeup {

// The distinct slot times of the shifts ("8:00"), in time order.
QStringList slotTimes(Database& db);

// Refused during an analysis run, for no cells, for an employee not in the
// employee list or a slot time that does not read as a time. Afterwards the
// employee that was selected is selected again. Returns the punches entered.
int enter(Session& session, const std::vector<EmployeeDay>& cells, const QString& slotTime);

} // namespace BulkMakeup
