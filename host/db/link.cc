// Links: the table of open links and their errors, open and close, and
// raw SQL statements. The data directory is data_directory.cc's, the
// connection to a file connection.cc's, nested transactions
// transactions.cc's; what they share of a link is link_internal.h.
//
// Map: link table and errors | open and close | sqlExecute.
#include "host/link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "connection.h"
#include "host/text.h"
#include "link_internal.h"

namespace host {

namespace {

std::map<LinkId, std::unique_ptr<db::Link>> g_links;
std::map<SessionId, LinkId> g_systemLinks;
LinkId g_nextLink = 1;

LinkId allocLinkId() {
  for (int tries = 0; tries < 65535; ++tries) {
    LinkId id = g_nextLink++;
    if (g_nextLink == 0) g_nextLink = 1;
    if (id != 0 && g_links.find(id) == g_links.end()) return id;
  }
  return 0;
}

bool validOrg(const char* org) {
  size_t n = strlen(org);
  if (n == 0 || n > 6) return false;
  for (size_t i = 0; i < n; ++i)
    if (!isalnum(static_cast<unsigned char>(org[i])) && org[i] != '_') return false;
  return true;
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
  textCopyKeepingEnds(l->last.text, text, sizeof l->last.text);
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
  // A failure of the file's device (a full disk, the file size limit, a
  // read or write error) in the user's words, as opening a company says
  // it, instead of the engine's "database or disk is full".
  const bool io = primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN;
  const std::string device = io ? db::deviceFailure(l->db, rc, l->path) : std::string();
  text += device.empty() ? std::string(sqlite3_errmsg(l->db)) : device;
  linkSetError(l, st, text);
  l->last.detail = static_cast<int16_t>(rc);
  if (busy) {
    // The user's words instead of the engine's "database is locked".
    l->busy.waitedMs = waited;
    const std::string users = (context.empty() ? "" : context + ": ") + linkBusyText(l);
    textCopyKeepingEnds(l->last.text, users, sizeof l->last.text);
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

// ---- open and close ------------------------------------------------------

namespace {

// The database file of `org` (nullptr or "": the system database) in the
// data directory, checked before it is opened: *exists says whether it is
// there; a missing file is made only for a company with `create`. 0;
// HOST_BAD_ARGUMENT or HOST_IO_ERROR with the message posted to `s`.
Status linkPath(SessionId s, const char* org, bool create, std::string* path, bool* exists) {
  const bool system = org == nullptr || org[0] == '\0';
  const std::string dir = dbDirectory();
  if (dir.empty()) {
    msgPostText(s, 3, "No data directory is set.");
    return HOST_BAD_ARGUMENT;
  }
  if (!system && !validOrg(org)) {
    msgPostText(s, 3, std::string("Invalid company ID \"") + org + "\".");
    return HOST_BAD_ARGUMENT;
  }
  *path = dir + "/" + (system ? std::string("system") : std::string(org)) + ".db";
  struct stat sb;
  *exists = stat(path->c_str(), &sb) == 0;
  if (!*exists && !(create && !system)) {
    msgPostText(s, 3, "Database file " + *path + " does not exist.");
    return HOST_IO_ERROR;
  }
  if (*exists && access(path->c_str(), R_OK | W_OK) != 0) {
    msgPostText(
        s, 3, "Database file " + *path + " is not readable and writable: " + strerror(errno) + ".");
    return HOST_IO_ERROR;
  }
  return 0;
}

// Enters the connection `db`, open on `path`, in the link table as link
// `id` of session `s` on company `org` ("" for the system database), which
// owns the connection from here on.
void addLink(LinkId id, SessionId s, const std::string& org, const std::string& path, sqlite3* db) {
  auto l = std::make_unique<db::Link>();
  l->id = id;
  l->session = s;
  l->org = org;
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
}

}  // namespace

Status lnkOpen(SessionId s, const char* org, bool create, LinkId* out) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  // A session's links close with it.
  sessionAddCloseHook(&lnkCloseSession);
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  *out = 0;
  const bool system = org == nullptr || org[0] == '\0';
  std::string path;
  bool exists = false;
  if (Status st = linkPath(s, org, create, &path, &exists); st != 0) return st;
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
  int64_t waited = -1;
  int rc = db::openConnection(path, !exists, &db, &why, !system && !create ? &problem : nullptr,
                              &waited);
  if (!problem.empty()) {
    msgPostText(s, 3, "Company file " + path + " " + problem + ": it cannot be used.");
    return HOST_IO_ERROR;
  }
  if (rc == SQLITE_BUSY) {
    // Held by another program past the wait (a writer, or one holding it
    // in exclusive locking mode): in the words of every other lock.
    msgPostText(s, 3,
                "Cannot open database file " + path + ": " +
                    db::busyText(system ? std::string() : std::string(org), waited) + ".");
    return DB_LOCKED;
  }
  if (rc != SQLITE_OK) {
    msgPostText(s, 3, "Cannot open database file " + path + ": " + why + ".");
    return HOST_IO_ERROR;
  }
  addLink(id, s, system ? "" : org, path, db);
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
  db::savepointsFree(l);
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
