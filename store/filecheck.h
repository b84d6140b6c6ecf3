#pragma once
#include <QString>

namespace FileCheck {

// What keeps the file at path from being read, as a sentence naming it: a
// link to a missing file, a folder, something other than a file, no
// permission to read. Empty when nothing does, or when nothing is there.
QString problem(const QString& path);

} // namespace FileCheck
