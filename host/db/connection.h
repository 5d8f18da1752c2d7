// A connection of the engine to one database file: opened and prepared
// for the host (connection.cc), and a failure of the file's device told in
// the user's words. Shared by the link table (link.cc) and the data
// directory (data_directory.cc); nothing here knows a link.
#ifndef HOST_DB_CONNECTION_H
#define HOST_DB_CONNECTION_H

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace host::db {

// The engine failure `rc` on `db` (may be nullptr) in the user's words
// when its cause lies in the device of the database file `path`, not in
// the file: a full disk, the file size limit, a quota, a read-only file
// system, a read or write error of the device. "" for any other failure.
std::string deviceFailure(sqlite3* db, int rc, const std::string& path);

// Opens the database file `path` and prepares the connection: busy
// timeout, the host's SQL functions, and on a file that holds a database
// WAL mode (a no-op when it is in WAL mode already). With `create` the
// file is made for its owner only (0600) when missing, and gets WAL mode
// and the catalogue at once. An existing file is not written by opening
// it: an empty one stays empty until a table is created in it, so that
// reading commands never grow a file.
//
// With `problem` the file must hold a company, checked before anything
// could write to it: when it does not (empty, not a database, damaged, or
// without the host's catalogue), *problem says why and the answer is
// SQLITE_CORRUPT. A failure whose cause is the device (deviceFailure) is
// never taken for a fault of the file: *why names it (SQLITE_IOERR when
// the company check met it).
//
// A lock another connection holds on the file (a writer, or a program
// that holds it in exclusive locking mode) is waited for once, up to the
// busy bound (busy_wait.cc); then the answer is SQLITE_BUSY with *waitedMs
// (when given) how long the open waited.
//
// SQLITE_OK with *out the open connection, owned by the caller (closed by
// sqlite3_close_v2). Any other engine code with *why (when given) saying
// why; nothing is left open.
int openConnection(const std::string& path, bool create, sqlite3** out, std::string* why,
                   std::string* problem = nullptr, int64_t* waitedMs = nullptr);

}  // namespace host::db

#endif  // HOST_DB_CONNECTION_H
