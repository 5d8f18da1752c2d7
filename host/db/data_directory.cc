// The data directory: the folder of the system database and the
// companies' files (host/link.h), set, made, and checked as an
// installation.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "connection.h"
#include "host/link.h"
#include "host/trace.h"

namespace host {

namespace {

// The data directory in use: written only after its directory passed checkDirectory, so a failed
// set or create leaves the previous one, and read back by dbDirectory.
std::string g_dir;

// The two ways to make an installation in `dir`: the sample one, or an
// empty one.
std::string MakeOne(const std::string& dir) {
  return "bash scripts/run.sh " + dir +
         " (in the source tree) makes the sample installation there, klvadmin --data " + dir +
         " init an empty one";
}

// Why `dir` cannot serve as the data directory (*error), HOST_IO_ERROR; 0
// when it is a readable and writable directory.
Status checkDirectory(const std::string& dir, std::string* error) {
  // The checks run in order and the first failure is the one named: e.g. a directory of mode 0500
  // passes the read check (R_OK | X_OK) and fails only on W_OK.
  struct stat sb;
  std::string why;
  if (dir.empty()) why = "no data directory given";
  else if (stat(dir.c_str(), &sb) != 0) why = "data directory " + dir + " does not exist";
  else if (!S_ISDIR(sb.st_mode)) why = "data directory " + dir + " is not a directory";
  else if (access(dir.c_str(), R_OK | X_OK) != 0)
    why = "data directory " + dir + " is not readable";
  else if (access(dir.c_str(), W_OK) != 0) why = "data directory " + dir + " is not writable";
  if (why.empty()) return 0;
  if (error) *error = why;
  return HOST_IO_ERROR;
}

}  // namespace

Status dbSetDirectory(const std::string& dir, std::string* error) {
  Status st = checkDirectory(dir, error);
  if (st == 0) {
    g_dir = dir;
    traceSetDataFolder(dir);
  }
  return st;
}

Status dbCreateDirectory(const std::string& dir, std::string* error) {
  std::error_code ec;
  // create_directories returns false for a directory that already exists, so only a directory made
  // here has its mode replaced by owner_all (0700); an existing one keeps its mode.
  const bool made = std::filesystem::create_directories(dir, ec);
  if (!ec && made)
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  if (ec) {
    if (error) *error = "cannot create data directory " + dir + ": " + ec.message();
    return HOST_IO_ERROR;
  }
  // A directory that already existed may still be unreadable or unwritable, so it is checked like
  // any other before system.db is made in it.
  Status st = checkDirectory(dir, error);
  if (st != 0) return st;
  sqlite3* db = nullptr;
  std::string why;
  std::string path = dir + "/system.db";
  // With create set, openConnection makes system.db private to its owner, in WAL mode and with the
  // catalogue; without `problem` no company check runs.
  if (db::openConnection(path, true, &db, &why) != SQLITE_OK) {
    if (error) *error = "cannot create " + path + ": " + why;
    return HOST_IO_ERROR;
  }
  sqlite3_close_v2(db);
  g_dir = dir;
  traceSetDataFolder(dir);
  return 0;
}

std::string dbInstallationProblem(const std::string& dir) {
  struct stat sb;
  // An empty `dir` skips this case and falls to checkDirectory, which answers "no data directory
  // given".
  if (!dir.empty() && stat(dir.c_str(), &sb) != 0)
    return dir + " is no installation: it is no data directory (it does not exist); " +
           MakeOne(dir);
  std::string why;
  if (checkDirectory(dir, &why) != 0) return why;
  const std::string path = dir + "/system.db";
  if (stat(path.c_str(), &sb) != 0)
    return dir + " is no installation (no system.db); " + MakeOne(dir);
  if (!S_ISREG(sb.st_mode)) return path + " is not a file";
  if (access(path.c_str(), R_OK) != 0) return path + " is not readable";
  if (access(path.c_str(), W_OK) != 0) return path + " is not writable";
  sqlite3* db = nullptr;
  // Opened read-only, so checking an installation writes nothing to it.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::string check;
  bool registry = false;
  if (rc == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // quick_check(1) yields one row: "ok" for a sound file, else its first problem.
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      check = t ? reinterpret_cast<const char*>(t) : "";
      rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    // The registry is only looked for in a file that checked sound.
    if (rc == SQLITE_OK && check == "ok") {
      rc = sqlite3_prepare_v2(
          db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'VIEWREG'", -1, &st,
          nullptr);
      if (rc == SQLITE_OK) registry = sqlite3_step(st) == SQLITE_ROW;
      sqlite3_finalize(st);
    }
  }
  // Both texts are taken before the close, while `db` can still report its error.
  const std::string engine = rc != SQLITE_OK ? (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) : "";
  const std::string device = rc != SQLITE_OK ? db::deviceFailure(db, rc, path) : "";
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) {
    const int primary = rc & 0xFF;
    // A lock is named before any device failure, as it is no fault of the file or device.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
      return path + " is locked (" + engine + ")";
    if (!device.empty()) return device;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_READONLY)
      return path + " cannot be opened (" + engine + ")";
    return path + " is damaged (" + engine + ")";
  }
  if (check != "ok") return path + " is damaged (" + check.substr(0, 80) + ")";
  // A sound file without VIEWREG, such as a 0-byte system.db, which quick_check passes as "ok", is
  // taken for an unfinished init.
  if (!registry)
    return path + " holds no view registry (an unfinished init); run klvadmin --data " + dir +
           " init";
  return "";
}

std::string dbDirectory() { return g_dir; }

}  // namespace host
