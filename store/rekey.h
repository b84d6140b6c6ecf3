#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class Database;

// Gives the attendance database a password of its own, another one, or the
// built-in key again.
namespace Rekey {

// The file held against every other connection (refused while another
// process has it open), opened with its current key: asked for when it has
// a password of its own.
std::unique_ptr<Database> hold(const QString& path);

// Writes a backup keyed as the file is, then the whole file under another
// name keyed with newPassword (empty: the built-in key), checks that copy
// by opening it with the new key, and renames it into place. A process
// killed at any moment leaves a file that opens with the old key or with
// the new one, holding every record. held is used up. Returns the backup.
QString rekey(std::unique_ptr<Database> held, const QByteArray& newPassword);

} // namespace Rekey
