#pragma once
#include <QTextStream>
#include <vector>

class Command;

// tallyvane-cli(1) in roff, its command list from the same registrations as
// --help, so the manual cannot fall behind the program.
void printManPage(QTextStream& s, const QString& version, const std::vector<Command*>& commands);
