#pragma once

struct sqlite3;

#include <QByteArray>

// The key every attendance database is ciphered with unless the user gave
// it a password of its own. The key itself stays in databasekey.cpp: only
// the store (and its tests) key an engine handle themselves; everything
// else opens a Database.
namespace DatabaseKey {

// Keys a freshly opened engine handle with password, or with the built-in
// key when it is empty; either goes through the engine's own key
// derivation. The engine's result code.
int apply(sqlite3* handle, const QByteArray& password = {});

} // namespace DatabaseKey
