#pragma once

struct sqlite3;

// The key every attendance database is ciphered with. The key itself stays
// in databasekey.cpp: only the store (and its tests) key an engine handle
// themselves; everything else opens a Database.
namespace DatabaseKey {

// Keys a freshly opened engine handle; the engine's result code.
int apply(sqlite3* handle);

} // namespace DatabaseKey
