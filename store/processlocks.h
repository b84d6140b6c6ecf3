#pragma once

// The engine locks the database and its shared-memory index with POSIX record
// locks. Those belong to the process: closing *any* descriptor of the file
// drops them all, so a file dialog that peeks into kq.mdb-shm to choose an
// icon silently unlocks a running writer, and another process then resets
// the index under it. install() makes the engine take open-file-description
// locks instead, all on one description per file that the process keeps open:
// they conflict with other processes' locks exactly as before, but no close
// elsewhere in the process can release them.
namespace ProcessLocks {

// Idempotent; must run before the first connection is opened.
void install();

} // namespace ProcessLocks
