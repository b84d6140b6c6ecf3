#pragma once
#include <QString>

// Files that hold punch records are readable by their owner alone, whatever
// the umask: made so before the first byte is written.
namespace PrivateFile {

// Creates path empty with mode 0600; refuses one that exists. Returns the
// error text, empty on success.
QString create(const QString& path);
// Narrows an open file to 0600. Returns the error text, empty on success.
QString restrict(int fd);

} // namespace PrivateFile
