#pragma once
#include "review/employeeday.h"

class Session;

// Selects the employee in the employee list (bm, xm and ygbh alike) and, in the
// punch list, the first punch whose nyr names the day; that day becomes the
// highlighted one. False when the employee is not in the list; without a
// punch on the day only the employee is selected.
bool selectEmployeeDay(Session& session, const EmployeeDay& cell);
