// Opening a database file for the host (connection.h): the company
// check made before anything could write to a company file, the pragmas
// of a connection, and the device's failures in the user's words.
#include "connection.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "host/files.h"
#include "layout.h"
#include "link_internal.h"

namespace host::db {

namespace {

// Creates the database file `path` for its owner only (0600) unless it
// exists. The engine gives its -wal and -shm files the mode of the
// database file, so they follow.
void createPrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    fchmod(fd, 0600);  // whatever the umask left
    ::close(fd);
  }
}

// Why the company file `path`, open on `db`, is no company database: empty
// (a company is never an empty file once made), not a database, damaged
// (the engine finds a file cut short when it reads the first page), or a
// database without the host's catalogue of tables (made by another
// program). Empty when it is sound as far as opening needs. A failure of
// the device rather than the file (deviceFailure) sets *device and is no
// damage. A lock another connection held past the bound of the wait is no
// fault of the file either: *busy is set, and nothing is said. Reads only.
std::string companyFileProblem(const std::string& path, sqlite3* db, bool* device, bool* busy) {
  *device = false;
  *busy = false;
  struct stat sb;
  if (stat(path.c_str(), &sb) == 0 && sb.st_size == 0) return "is empty (0 bytes)";
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'klv_tables'", -1,
      &st, nullptr);
  int64_t catalogued = 0;
  if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    catalogued = sqlite3_column_int64(st, 0);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_OK && catalogued > 0) {
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM klv_tables", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      catalogued = sqlite3_column_int64(st, 0);
      rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
  }
  if (rc != SQLITE_OK) {
    const int primary = rc & 0xFF;
    const std::string engine = sqlite3_errmsg(db);
    // A lock held by another program is no fault of the file.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
      *busy = true;
      return "";
    }
    if (primary == SQLITE_NOTADB) return "is not a database (" + engine + ")";
    if (std::string full = deviceFailure(db, rc, path); !full.empty()) {
      *device = true;
      return full;
    }
    return "is damaged (" + engine + ")";
  }
  if (catalogued == 0) return "holds none of the host's tables (not made as a company)";
  return "";
}

// SQLite reports a write past the file size limit as a plain disk I/O
// error, and does not always keep the system's error number: a failed
// write under a limit that the database file, its log or its shared
// memory file reach, within the largest page, counts as one.
std::string SystemCause(sqlite3* db, const std::string& path) {
  if (db == nullptr) return "";
  const std::string limited = path + " would pass the file size limit of this process";
  if (sqlite3_system_errno(db) == EFBIG) return limited;
  if ((sqlite3_extended_errcode(db) & 0xFF) != SQLITE_IOERR) return "";
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return "";
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat sb {};
    if (stat((path + suffix).c_str(), &sb) == 0 &&
        static_cast<rlim_t>(sb.st_size) + 65536 >= limit.rlim_cur)
      return limited;
  }
  return "";
}

}  // namespace

std::string deviceFailure(sqlite3* db, int rc, const std::string& path) {
  if (std::string limited = SystemCause(db, path); !limited.empty()) return limited;
  const int primary = rc & 0xFF;
  if (primary == SQLITE_FULL) return fileWriteFailure(ENOSPC, path);
  if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) return "";
  const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
  switch (err) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
    case EROFS: return fileWriteFailure(err, path);
    case EIO: return "the device of " + path + " reports an input/output error";
    default: return "";
  }
}

namespace {

// The company check of openConnection on `db`, open on `path`: SQLITE_OK
// when the file holds a company; SQLITE_BUSY when another connection held
// it past the wait; SQLITE_IOERR with *why the device's failure;
// SQLITE_CORRUPT with *problem saying why it is no company.
int CheckCompany(const std::string& path, sqlite3* db, std::string* problem, std::string* why) {
  bool device = false, busy = false;
  *problem = companyFileProblem(path, db, &device, &busy);
  if (busy) return SQLITE_BUSY;
  if (device) {
    if (why) *why = *problem;
    problem->clear();
    return SQLITE_IOERR;
  }
  return problem->empty() ? SQLITE_OK : SQLITE_CORRUPT;
}

// The pragmas of a connection, WAL mode on a file that holds a database,
// and the catalogue of a new one, the SQL functions. The engine's code.
int PrepareConnection(sqlite3* db, bool create, bool empty) {
  // Statement journals and temporary tables in memory: every insert
  // through a view runs in its own savepoint, and SQLite keeps the old
  // image of each page the savepoint changes, in a temporary file once
  // the journal outgrows its small in-memory buffer. Writing a run's
  // 20,000 output rows made some 100,000 writes to that file, each
  // thrown away when its savepoint was released.
  //
  // Secure delete stays on, as the engine is built: it holds for the
  // whole file, ledger and setup rows as much as a run's output, so it
  // cannot be lifted for transient rows alone. A larger page cache,
  // memory-mapped reads and a later WAL checkpoint were timed on a large
  // run and gained nothing beyond the spread of its rounds.
  int rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;", nullptr,
                        nullptr, nullptr);
  if (rc == SQLITE_OK && (create || !empty))
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && create) rc = catalogueEnsure(db);
  if (rc == SQLITE_OK) rc = registerSqlFunctions(db);
  return rc;
}

}  // namespace

int openConnection(const std::string& path, bool create, sqlite3** out, std::string* why,
                   std::string* problem, int64_t* waitedMs) {
  sqlite3* db = nullptr;
  const auto began = std::chrono::steady_clock::now();
  if (create) createPrivateFile(path);
  struct stat sb;
  const bool empty = stat(path.c_str(), &sb) == 0 && sb.st_size == 0;
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db, busyBoundMs());
  // The lock another connection holds is waited for once: after the
  // company check gave up on it, the steps after it would wait as long
  // again.
  if (rc == SQLITE_OK && problem != nullptr) {
    rc = CheckCompany(path, db, problem, why);
    if (rc == SQLITE_IOERR || rc == SQLITE_CORRUPT) {  // said in *why or *problem
      sqlite3_close_v2(db);
      return rc;
    }
  }
  if (rc == SQLITE_OK) rc = PrepareConnection(db, create, empty);
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
    if (waitedMs != nullptr)
      *waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - began)
                      .count();
    if (why) *why = sqlite3_errstr(SQLITE_BUSY);
    sqlite3_close_v2(db);
    return SQLITE_BUSY;
  }
  if (rc != SQLITE_OK) {
    if (why) {
      *why = deviceFailure(db, rc, path);
      if (why->empty()) *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    sqlite3_close_v2(db);
    return rc;
  }
  *out = db;
  return SQLITE_OK;
}

}  // namespace host::db
