#pragma once
#include <QString>

// Test knob (TALLYVANE_TEST_PEEK_FILES): a thread that keeps opening and
// closing the database's files, as a file dialog choosing icons does, so the
// kill harness can show that such a neighbour in the process harms nothing.
void startFilePeeker(const QString& databasePath);
