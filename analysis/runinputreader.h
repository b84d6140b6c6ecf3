#pragma once
#include "analysis/runinput.h"

class Database;

// Reads what one employee's run needs, once, when the run begins.
namespace RunInputReader {

RunInput read(Database& db, const QString& employee, const RunSettings& settings, const Value& postPassEmployee);

}
