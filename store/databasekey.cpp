/*
 * Keys a newly opened engine handle with the caller's password when one is given, otherwise with
 * the built-in key, and returns the engine's result code.
 */
#include "store/databasekey.h"
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <cstring>

namespace DatabaseKey {

namespace {
constexpr const char* Key = "TRBQN,PLVHE,JD";
} // namespace

int apply(sqlite3* handle, const QByteArray& password)
{
    if (!password.isEmpty()) return sqlite3_key(handle, password.constData(), int(password.size()));
    return sqlite3_key(handle, Key, int(std::strlen(Key)));
}

} // namespace DatabaseKey
