// Data directory, links, nested transactions and raw SQL statements.
//
// Map: data directory | link table and errors | open and close |
// transactions | sqlExecute.
#include "host/link.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "host/files.h"
#include "host/trace.h"
#include "layout.h"
#include "link_internal.h"

namespace host {

namespace {

std::string g_dir;
std::map<LinkId, std::unique_ptr<db::Link>> g_links;
std::map<SessionId, LinkId> g_systemLinks;
LinkId g_nextLink = 1;

// The system's refusal behind the engine's last failure on `db`, when it is
// one the user can act on and the engine's own text does not say: a file
// the write would take past the process's file-size limit (ulimit -f;
// SQLite reports it as a plain disk I/O error, and does not always keep
// the system's error number: a failed write under a limit that the
// database file, its log or its shared memory file reach, within the
// largest page, counts as one). "" otherwise.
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

Status checkDirectory(const std::string& dir, std::string* error) {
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

LinkId allocLinkId() {
  for (int tries = 0; tries < 65535; ++tries) {
    LinkId id = g_nextLink++;
    if (g_nextLink == 0) g_nextLink = 1;
    if (id != 0 && g_links.find(id) == g_links.end()) return id;
  }
  return 0;
}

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

// The engine failure `rc` on `db` (may be nullptr) in the user's words
// when its cause lies in the device of the database file `path`, not in
// the file: a full disk, the file size limit, a quota, a read-only file
// system, a read or write error of the device. "" for any other failure.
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

// Why the company file `path`, open on `db`, is no company database: empty
// (a company is never an empty file once made), not a database, damaged
// (the engine finds a file cut short when it reads the first page), or a
// database without the host's catalogue of tables (made by another
// program). Empty when it is sound as far as opening needs. A failure of
// the device rather than the file (deviceFailure) sets *device and is no
// damage. Reads only.
std::string companyFileProblem(const std::string& path, sqlite3* db, bool* device) {
  *device = false;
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
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "";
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

// Opens and prepares a connection: busy timeout, functions, and on a file
// that holds a database WAL mode (a no-op when it is in WAL mode already).
// A new file (create) gets WAL mode and the catalogue at once. An existing
// file is not written by opening it: an empty one stays empty until a
// table is created in it (linkPrepareForWrite), so that reading commands
// never grow a file. With `problem` the file must hold a company
// (companyFileProblem), checked before anything could write to it; when
// it does not, *problem says why and the answer is SQLITE_CORRUPT. A
// failure whose cause is the device (deviceFailure: a full disk, a read
// error) is never taken for a fault of the file: *why names it.
int openConnection(const std::string& path, bool create, sqlite3** out, std::string* why,
                   std::string* problem = nullptr) {
  sqlite3* db = nullptr;
  if (create) createPrivateFile(path);
  struct stat sb;
  const bool empty = stat(path.c_str(), &sb) == 0 && sb.st_size == 0;
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db, db::busyBoundMs());
  if (rc == SQLITE_OK && problem != nullptr) {
    bool device = false;
    *problem = companyFileProblem(path, db, &device);
    if (device) {
      if (why) *why = *problem;
      problem->clear();
      sqlite3_close_v2(db);
      return SQLITE_IOERR;
    }
    if (!problem->empty()) {
      sqlite3_close_v2(db);
      return SQLITE_CORRUPT;
    }
  }
  if (rc == SQLITE_OK) {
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
    rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;", nullptr, nullptr,
                      nullptr);
  }
  if (rc == SQLITE_OK && (create || !empty))
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && create) rc = db::catalogueEnsure(db);
  if (rc == SQLITE_OK) rc = db::registerSqlFunctions(db);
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

bool validOrg(const char* org) {
  size_t n = strlen(org);
  if (n == 0 || n > 6) return false;
  for (size_t i = 0; i < n; ++i)
    if (!isalnum(static_cast<unsigned char>(org[i])) && org[i] != '_') return false;
  return true;
}

// Records the outcome of the innermost open level and of every level
// committed into it, and drops the level.
void endInnermost(db::Link* l, int16_t outcome) {
  auto remember = [l, outcome](uint32_t id) {
    l->ended[id] = outcome;
    while (l->ended.size() > kRememberedOutcomes) l->ended.erase(l->ended.begin());
  };
  remember(l->levels.back());
  for (uint32_t id : l->carried.back()) remember(id);
  l->levels.pop_back();
  l->carried.pop_back();
  l->readLevel.pop_back();
}

// The innermost open level committed into the one around it: its id and
// those it carried now share that level's fate.
void releaseInnermost(db::Link* l) {
  std::vector<uint32_t> moved = std::move(l->carried.back());
  moved.push_back(l->levels.back());
  l->levels.pop_back();
  l->carried.pop_back();
  l->readLevel.pop_back();
  std::vector<uint32_t>& into = l->carried.back();
  into.insert(into.end(), moved.begin(), moved.end());
}

// Rolls the write transaction back, used when a commit fails: the level
// that began it and every level inside end rolled back; read levels
// around it stay open (their deferred transaction begins again at the
// next read).
void rollbackWrite(db::Link* l) {
  if (!sqlite3_get_autocommit(l->db)) sqlite3_exec(l->db, "ROLLBACK", nullptr, nullptr, nullptr);
  l->snapshot = false;
  const size_t base = db::linkWriteBase(l);
  const size_t keep = base < l->levels.size() ? base : 0;
  while (l->levels.size() > keep) endInnermost(l, kTransRolledBack);
  l->failed = false;
  db::linkChanged(l);
}

// Opens a level of id `tid` (read or write) on the link's stack.
void pushLevel(db::Link* l, uint32_t tid, bool read) {
  l->levels.push_back(tid);
  l->carried.emplace_back();
  l->readLevel.push_back(read);
}

// The next transaction id of the link (never 0).
uint32_t nextTransId(db::Link* l) {
  uint32_t tid = l->nextId++;
  if (l->nextId == 0) l->nextId = 1;
  return tid;
}

// The savepoint statements of one depth, as indexes of Link::savepoints.
enum SavepointStep { kSavepointBegin, kSavepointRelease, kSavepointRollbackTo };

// Runs savepoint statement `step` of the level at `depth` (its index in
// levels). A level's savepoint is named after its depth: levels end
// innermost first, so the name is unique among the open savepoints and
// the few statements are prepared once per link and depth. The engine's
// result code (SQLITE_OK when done).
int savepointRun(db::Link* l, size_t depth, SavepointStep step) {
  if (l->savepoints.size() <= depth) l->savepoints.resize(depth + 1, {nullptr, nullptr, nullptr});
  sqlite3_stmt*& st = l->savepoints[depth][step];
  if (st == nullptr) {
    static const char* const kVerb[] = {"SAVEPOINT ", "RELEASE ", "ROLLBACK TO "};
    const std::string sql = kVerb[step] + std::string("klv_t") + std::to_string(depth);
    const int rc =
        sqlite3_prepare_v3(l->db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
      st = nullptr;
      return rc;
    }
  }
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Finalizes the link's savepoint statements.
void savepointsFree(db::Link* l) {
  for (auto& depth : l->savepoints)
    for (sqlite3_stmt* st : depth) sqlite3_finalize(st);
  l->savepoints.clear();
}

}  // namespace

namespace db {

Link* linkFind(LinkId id) {
  auto it = g_links.find(id);
  return it == g_links.end() ? nullptr : it->second.get();
}

void linkSetError(Link* l, Status status, const std::string& text) {
  l->busy.waitedMs = -1;
  l->last = DbErrorBlock{};
  l->storedFault = StoredValueFault{};
  l->last.size = sizeof(DbErrorBlock);
  l->last.detail = 0;
  l->last.status = status;
  snprintf(l->last.text, sizeof l->last.text, "%s", text.c_str());
}

Status linkEngineError(Link* l, int rc, const std::string& context) {
  int primary = rc & 0xFF;
  const bool busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
  Status st = busy ? DB_LOCKED : DB_ERROR;
  // The wait this failure ended, if it was one (see busyWait).
  const int64_t waited = busy ? l->busy.gaveUpMs : -1;
  l->busy.gaveUpMs = -1;
  std::string text = context;
  if (!text.empty()) text += ": ";
  text += sqlite3_errmsg(l->db);
  const std::string cause = SystemCause(l->db, l->path);
  if (!cause.empty()) text += " (" + cause + ")";
  linkSetError(l, st, text);
  l->last.detail = static_cast<int16_t>(rc);
  if (busy) {
    // The user's words instead of the engine's "database is locked".
    l->busy.waitedMs = waited;
    const std::string users = (context.empty() ? "" : context + ": ") + linkBusyText(l);
    snprintf(l->last.text, sizeof l->last.text, "%s", users.c_str());
  }
  return st;
}

size_t linkWriteBase(const Link* l) {
  for (size_t i = 0; i < l->readLevel.size(); ++i)
    if (!l->readLevel[i]) return i;
  return l->levels.size();
}

Status linkWriteCheck(Link* l) {
  if (l->failed) {
    linkSetError(l, DB_REFUSED, "a failed write is pending on this link: roll back first");
    return DB_REFUSED;
  }
  linkSuspendRead(l);
  return 0;
}

void linkWriteFailed(Link* l) {
  if (linkWriteBase(l) < l->levels.size()) l->failed = true;
}

void linkSuspendRead(Link* l) {
  if (!l->snapshot) return;
  l->snapshot = false;
  // Nothing was written in it: the commit only ends the snapshot.
  if (sqlite3_exec(l->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK &&
      !sqlite3_get_autocommit(l->db))
    sqlite3_exec(l->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void linkResumeRead(Link* l) {
  if (l->snapshot || l->levels.empty() || linkWriteBase(l) < l->levels.size()) return;
  if (!sqlite3_get_autocommit(l->db)) return;
  if (sqlite3_exec(l->db, "BEGIN DEFERRED", nullptr, nullptr, nullptr) == SQLITE_OK)
    l->snapshot = true;
}

}  // namespace db

// ---- data directory ------------------------------------------------------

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
  const bool made = std::filesystem::create_directories(dir, ec);
  if (!ec && made)
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  if (ec) {
    if (error) *error = "cannot create data directory " + dir + ": " + ec.message();
    return HOST_IO_ERROR;
  }
  Status st = checkDirectory(dir, error);
  if (st != 0) return st;
  sqlite3* db = nullptr;
  std::string why;
  std::string path = dir + "/system.db";
  if (openConnection(path, true, &db, &why) != SQLITE_OK) {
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
  if (!dir.empty() && stat(dir.c_str(), &sb) != 0)
    return dir +
           " is no installation: it is no data directory (it does not exist); run klvadmin "
           "--data " +
           dir + " init";
  std::string why;
  if (checkDirectory(dir, &why) != 0) return why;
  const std::string path = dir + "/system.db";
  if (stat(path.c_str(), &sb) != 0)
    return dir + " is no installation (no system.db); run klvadmin --data " + dir + " init";
  if (!S_ISREG(sb.st_mode)) return path + " is not a file";
  if (access(path.c_str(), R_OK) != 0) return path + " is not readable";
  if (access(path.c_str(), W_OK) != 0) return path + " is not writable";
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::string check;
  bool registry = false;
  if (rc == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      check = t ? reinterpret_cast<const char*>(t) : "";
      rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK && check == "ok") {
      rc = sqlite3_prepare_v2(
          db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'VIEWREG'", -1, &st,
          nullptr);
      if (rc == SQLITE_OK) registry = sqlite3_step(st) == SQLITE_ROW;
      sqlite3_finalize(st);
    }
  }
  const std::string engine = rc != SQLITE_OK ? (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) : "";
  const std::string device = rc != SQLITE_OK ? deviceFailure(db, rc, path) : "";
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) {
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
      return path + " is locked (" + engine + ")";
    if (!device.empty()) return device;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_READONLY)
      return path + " cannot be opened (" + engine + ")";
    return path + " is damaged (" + engine + ")";
  }
  if (check != "ok") return path + " is damaged (" + check.substr(0, 80) + ")";
  if (!registry)
    return path + " holds no view registry (an unfinished init); run klvadmin --data " + dir +
           " init";
  return "";
}

std::string dbDirectory() { return g_dir; }

// ---- open and close ------------------------------------------------------

Status lnkOpen(SessionId s, const char* org, bool create, LinkId* out) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  // A session's links close with it.
  sessionAddCloseHook(&lnkCloseSession);
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  *out = 0;
  bool system = org == nullptr || org[0] == '\0';
  if (g_dir.empty()) {
    msgPostText(s, 3, "No data directory is set.");
    return HOST_BAD_ARGUMENT;
  }
  if (!system && !validOrg(org)) {
    msgPostText(s, 3, std::string("Invalid company ID \"") + org + "\".");
    return HOST_BAD_ARGUMENT;
  }
  std::string path = g_dir + "/" + (system ? std::string("system") : std::string(org)) + ".db";
  struct stat sb;
  bool exists = stat(path.c_str(), &sb) == 0;
  if (!exists && !(create && !system)) {
    msgPostText(s, 3, "Database file " + path + " does not exist.");
    return HOST_IO_ERROR;
  }
  if (exists && access(path.c_str(), R_OK | W_OK) != 0) {
    msgPostText(
        s, 3, "Database file " + path + " is not readable and writable: " + strerror(errno) + ".");
    return HOST_IO_ERROR;
  }
  LinkId id = allocLinkId();
  if (id == 0) {
    msgPostText(s, 3, "Too many open database links.");
    return HOST_BAD_ARGUMENT;
  }
  sqlite3* db = nullptr;
  std::string why;
  // A company is checked on every open but its making (create), which
  // also finishes a file an interrupted making left.
  std::string problem;
  int rc = openConnection(path, !exists, &db, &why, !system && !create ? &problem : nullptr);
  if (!problem.empty()) {
    msgPostText(s, 3, "Company file " + path + " " + problem + ": it cannot be used.");
    return HOST_IO_ERROR;
  }
  if (rc != SQLITE_OK) {
    msgPostText(s, 3, "Cannot open database file " + path + ": " + why + ".");
    return (rc & 0xFF) == SQLITE_BUSY ? DB_LOCKED : HOST_IO_ERROR;
  }
  auto l = std::make_unique<db::Link>();
  l->id = id;
  l->session = s;
  l->org = system ? "" : org;
  l->user = sessionUser(s);
  l->sessionOrg = sessionOrg(s);
  l->path = path;
  l->db = db;
  l->last.size = sizeof(DbErrorBlock);
  // From here on the link's own handler waits, so that a wait given up is
  // told with how long it lasted.
  l->busy.boundMs = db::busyBoundMs();
  sqlite3_busy_handler(db, db::busyWait, &l->busy);
  g_links[id] = std::move(l);
  *out = id;
  return 0;
}

Status lnkSystem(SessionId s, LinkId* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  auto it = g_systemLinks.find(s);
  if (it != g_systemLinks.end() && db::linkFind(it->second)) {
    *out = it->second;
    return 0;
  }
  Status st = lnkOpen(s, nullptr, false, out);
  if (st == 0) g_systemLinks[s] = *out;
  return st;
}

Status lnkClose(LinkId link) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  db::revlistsCloseForLink(link);
  db::tablesCloseForLink(link);
  savepointsFree(l);
  if (!sqlite3_get_autocommit(l->db)) sqlite3_exec(l->db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(l->db);
  for (auto it = g_systemLinks.begin(); it != g_systemLinks.end();) {
    if (it->second == link) it = g_systemLinks.erase(it);
    else ++it;
  }
  g_links.erase(link);
  return 0;
}

void lnkCloseSession(SessionId s) {
  std::vector<LinkId> ids;
  for (auto& [id, l] : g_links)
    if (l->session == s) ids.push_back(id);
  for (LinkId id : ids) lnkClose(id);
  g_systemLinks.erase(s);
}

SessionId lnkSession(LinkId link) {
  db::Link* l = db::linkFind(link);
  return l ? l->session : 0;
}

std::string lnkOrg(LinkId link) {
  db::Link* l = db::linkFind(link);
  return l ? l->org : std::string();
}

Status lnkLastError(LinkId link, DbErrorBlock* block) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (block == nullptr || block->size < sizeof(DbErrorBlock)) return HOST_BAD_ARGUMENT;
  *block = l->last;
  block->size = sizeof(DbErrorBlock);
  return 0;
}

Status lnkStoredValueFault(LinkId link, StoredValueFault* out) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  if (l->storedFault.table.empty()) return DB_NOT_FOUND;
  *out = l->storedFault;
  return 0;
}

Status lnkReportError(LinkId link, const char* app, const char* viewName, Status status) {
  if (status == VIEW_SKIP) return status;
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return status;
  msgPostDbError(l->session, app, viewName, kDbErrorKindDatabase, l->last.detail, status, &l->last);
  return status;
}

// ---- transactions --------------------------------------------------------

Status lnkGetTransLevel(LinkId link, int16_t* level) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return 0;
}

Status lnkBeginTrans(LinkId link, int16_t* level, uint32_t* id) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (id == nullptr) return HOST_BAD_ARGUMENT;
  // Also ends the read levels' snapshot: the write transaction is begun
  // afresh, never upgraded from a read.
  Status st = db::linkWriteCheck(l);
  if (st != 0) return st;
  if (l->levels.size() >= 32000) return TRANS_TOO_DEEP;
  const bool writing = db::linkWriteBase(l) < l->levels.size();
  uint32_t tid = nextTransId(l);
  int rc;
  if (!writing) rc = sqlite3_exec(l->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  else rc = savepointRun(l, l->levels.size(), kSavepointBegin);
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "begin transaction");
  pushLevel(l, tid, false);
  *id = tid;
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return 0;
}

Status lnkBeginReadTrans(LinkId link, int16_t* level, uint32_t* id) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (id == nullptr) return HOST_BAD_ARGUMENT;
  if (l->levels.size() >= 32000) return TRANS_TOO_DEEP;
  const bool writing = db::linkWriteBase(l) < l->levels.size();
  if (writing && l->failed) {
    db::linkSetError(l, DB_REFUSED, "a failed write is pending on this link: roll back first");
    return DB_REFUSED;
  }
  uint32_t tid = nextTransId(l);
  int rc = SQLITE_OK;
  if (writing) {
    // Inside a write transaction a read level is a savepoint like any
    // inner level.
    rc = savepointRun(l, l->levels.size(), kSavepointBegin);
  } else if (l->levels.empty()) {
    rc = sqlite3_exec(l->db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) l->snapshot = true;
  }
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "begin read transaction");
  pushLevel(l, tid, true);
  *id = tid;
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return 0;
}

Status lnkCommitTrans(LinkId link, int16_t* level, uint32_t id) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (l->levels.empty() || l->levels.back() != id) {
    db::linkSetError(l, TRANS_NONE, "commit of a transaction that is not the innermost open one");
    if (level) *level = static_cast<int16_t>(l->levels.size());
    return TRANS_NONE;
  }
  const size_t at = l->levels.size() - 1;
  const size_t base = db::linkWriteBase(l);
  Status st = 0;
  if (l->failed) {
    rollbackWrite(l);
    db::linkSetError(l, DB_REFUSED, "commit refused after a failed write: transaction rolled back");
    st = DB_REFUSED;
  } else if (at == base) {
    // The level that began the write transaction commits it to the file,
    // whatever read levels are open around it.
    int rc = sqlite3_exec(l->db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      st = db::linkEngineError(l, rc, "commit");
      rollbackWrite(l);
    } else {
      endInnermost(l, kTransCommitted);
    }
  } else if (at > base) {
    int rc = savepointRun(l, at, kSavepointRelease);
    if (rc != SQLITE_OK) {
      st = db::linkEngineError(l, rc, "commit");
      rollbackWrite(l);
    } else {
      releaseInnermost(l);
    }
  } else if (at == 0) {
    // The outermost read level: its snapshot ends.
    db::linkSuspendRead(l);
    endInnermost(l, kTransCommitted);
  } else {
    releaseInnermost(l);
  }
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return st;
}

Status lnkRollbackTrans(LinkId link, int16_t* level, uint32_t id) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (l->levels.empty() || l->levels.back() != id) {
    db::linkSetError(l, TRANS_NONE, "rollback of a transaction that is not the innermost open one");
    if (level) *level = static_cast<int16_t>(l->levels.size());
    return TRANS_NONE;
  }
  const size_t at = l->levels.size() - 1;
  const size_t base = db::linkWriteBase(l);
  Status st = 0;
  if (at == base) {
    int rc = sqlite3_exec(l->db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(l->db) == 0)
      st = db::linkEngineError(l, rc, "rollback");
    endInnermost(l, kTransRolledBack);
    l->failed = false;
  } else if (at > base) {
    int rc = savepointRun(l, at, kSavepointRollbackTo);
    if (rc == SQLITE_OK) rc = savepointRun(l, at, kSavepointRelease);
    if (rc != SQLITE_OK) {
      st = db::linkEngineError(l, rc, "rollback");
      rollbackWrite(l);
    } else {
      endInnermost(l, kTransRolledBack);
    }
  } else {
    // A read level holds no writes: it ends, and the outermost one ends
    // the snapshot.
    if (at == 0) db::linkSuspendRead(l);
    endInnermost(l, kTransRolledBack);
  }
  db::linkChanged(l);
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return st;
}

Status lnkTransOutcome(LinkId link, uint32_t id, int16_t* outcome) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (outcome == nullptr) return HOST_BAD_ARGUMENT;
  for (size_t i = 0; i < l->levels.size(); ++i) {
    const std::vector<uint32_t>& in = l->carried[i];
    if (l->levels[i] == id || std::find(in.begin(), in.end(), id) != in.end()) {
      *outcome = kTransOpen;
      return 0;
    }
  }
  auto it = l->ended.find(id);
  if (it == l->ended.end()) return TRANS_NONE;
  *outcome = it->second;
  return 0;
}

// ---- raw statements ------------------------------------------------------

Status sqlExecute(LinkId link, const char* sql, int64_t* changes) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (sql == nullptr) return HOST_BAD_ARGUMENT;
  Status st = db::linkWriteCheck(l);
  if (st != 0) return st;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(l->db, sql, -1, &stmt, &tail);
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "prepare");
  if (stmt == nullptr) {
    db::linkSetError(l, HOST_BAD_ARGUMENT, "empty statement");
    return HOST_BAD_ARGUMENT;
  }
  while (tail && (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';'))
    ++tail;
  if (tail && *tail) {
    sqlite3_finalize(stmt);
    db::linkSetError(l, HOST_BAD_ARGUMENT, "only one statement may be run at a time");
    return HOST_BAD_ARGUMENT;
  }
  // Transaction control belongs to the link layer alone.
  {
    const char* p = sql;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    static const char* const kControl[] = {"BEGIN",    "COMMIT",    "END",
                                           "ROLLBACK", "SAVEPOINT", "RELEASE"};
    for (const char* k : kControl) {
      size_t n = strlen(k);
      if (strncasecmp(p, k, n) == 0 && !isalnum(static_cast<unsigned char>(p[n])) && p[n] != '_') {
        sqlite3_finalize(stmt);
        db::linkSetError(l, HOST_BAD_ARGUMENT, "transaction statements go through the link calls");
        return HOST_BAD_ARGUMENT;
      }
    }
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    st = db::linkEngineError(l, rc, "execute");
    sqlite3_finalize(stmt);
    db::linkWriteFailed(l);
    db::linkChanged(l);
    return st;
  }
  sqlite3_finalize(stmt);
  if (changes) *changes = sqlite3_changes64(l->db);
  db::linkChanged(l);
  return 0;
}

}  // namespace host
