// The view registry: the SQL table VIEWREG in a data directory's system.db,
// and the views the host registers in process. See host/runtime.h.
//
// VIEWREG has one row per view ID: VIEWID (six characters), MODULE (a file
// name inside the plug-in directory) and BASEVIEW (the extended view's ID,
// '' when the view is no extension). The database is opened per call: the
// registry is read when a plug-in loads, which is rare, and nothing stays
// open between calls.
#include "registry.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/trace.h"

namespace host {
namespace {

// IF NOT EXISTS lets rvRegistryCreate run again on an existing directory without losing its rows.
// BASEVIEW defaults to '', which readRow reads back as no base.
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS VIEWREG (VIEWID TEXT NOT NULL PRIMARY KEY, "
    "MODULE TEXT NOT NULL, BASEVIEW TEXT NOT NULL DEFAULT '')";
// A connection waits up to this many milliseconds for a lock held by another connection before a
// statement fails as busy.
constexpr int kBusyMillis = 5000;
constexpr size_t kMaxModuleName = 255;

// The entry points and base of a view registered in process. rvLookup reports the base, and
// staticViewEntries hands out the two entries.
struct StaticView {
  EntryPoint identify;
  EntryPoint roto;
  uint32_t base;
};

// Keyed by view ID. Registering an ID again replaces its entry.
std::map<uint32_t, StaticView>& staticViews() {
  static std::map<uint32_t, StaticView> views;
  return views;
}

// The attached data directory. While it is empty, rvLookup consults only the in-process views, and
// rvRegister and rvUnregister fail with HOST_IO_ERROR.
std::string& attached() {
  static std::string dir;
  return dir;
}

std::string systemDbPath(const std::string& dir) { return dir + "/system.db"; }

// An invalid ID becomes placeholder text, which no six-character VIEWID row can match.
std::string idText(uint32_t id) {
  char t[7];
  if (!viewIdToText(id, t)) return "(invalid view ID)";
  return t;
}

// Posts a severity-3 message and traces it.
void report(SessionId s, const std::string& text) {
  traceLine(text);
  if (s != 0) msgPostText(s, 3, text);
}

// A connection to system.db that closes itself.
class Db {
 public:
  // Opens `path`; `create` allows creating the file.
  Db(const std::string& path, bool create) {
    // Without SQLITE_OPEN_CREATE a missing file fails to open, so readers never leave an empty
    // system.db behind.
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // sqlite3_open_v2 usually returns a handle even on failure, to carry the error message, and
      // that handle must still be closed. A null handle means SQLite could not allocate one.
      error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_busy_timeout(db_, kBusyMillis);
  }
  // sqlite3_close on nullptr does nothing, so a failed open needs no check here.
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  sqlite3* get() const { return db_; }
  const std::string& error() const { return error_; }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

// True when the database has the table VIEWREG.
bool hasViewreg(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  bool found = false;
  // The step yields a row only when the table exists. A failed prepare counts as absent, and
  // finalizing a null statement is harmless.
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='VIEWREG'",
                         -1, &st, nullptr) == SQLITE_OK) {
    found = sqlite3_step(st) == SQLITE_ROW;
  }
  sqlite3_finalize(st);
  return found;
}

// Reads the VIEWREG row of `viewId` into *out. Returns 0, HOST_VIEW_UNKNOWN
// for no row, HOST_IO_ERROR when the registry cannot be read.
Status readRow(uint32_t viewId, ViewRegistration* out) {
  // Opened without create, so a missing system.db gives HOST_IO_ERROR, not HOST_VIEW_UNKNOWN.
  Db db(systemDbPath(attached()), false);
  if (!db.get()) return HOST_IO_ERROR;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.get(), "SELECT MODULE, BASEVIEW FROM VIEWREG WHERE VIEWID = ?1", -1,
                         &st, nullptr) != SQLITE_OK) {
    return HOST_IO_ERROR;
  }
  const std::string id = idText(viewId);
  // SQLITE_TRANSIENT makes SQLite copy the text, so `id` need not outlive the statement.
  sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  Status status = HOST_VIEW_UNKNOWN;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* module = sqlite3_column_text(st, 0);
    const unsigned char* base = sqlite3_column_text(st, 1);
    out->viewId = viewId;
    out->module = module ? reinterpret_cast<const char*>(module) : "";
    std::string baseText = base ? reinterpret_cast<const char*>(base) : "";
    // Only six-character text becomes a view ID: '' gives 0, and 'GL0001' gives that view's ID.
    // Any other length also means no base.
    out->baseViewId = baseText.size() == 6 ? viewIdFromText(baseText.c_str()) : 0;
    status = 0;
  } else if (rc != SQLITE_DONE) {
    status = HOST_IO_ERROR;
  }
  sqlite3_finalize(st);
  return status;
}

}  // namespace

bool rvModuleNameValid(const std::string& name) {
  // Refuses empty names, names over 255 characters, any '/', any ".." (even inside a name such as
  // "lib..x.so") and embedded NULs. For example, "../lib/librawview.so" fails on both counts. The
  // check runs both at registration and again when the module is opened at load.
  if (name.empty() || name.size() > kMaxModuleName) return false;
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  if (name.find('\0') != std::string::npos) return false;
  return true;
}

std::string rvPluginDir() {
  // A non-empty KLV_PLUGIN_DIR wins. Otherwise dladdr finds the file holding this function and its
  // directory is used, and "." is the last resort.
  const char* env = std::getenv("KLV_PLUGIN_DIR");
  if (env && *env) return env;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&rvPluginDir), &info) && info.dli_fname) {
    std::filesystem::path p(info.dli_fname);
    if (p.has_parent_path()) return p.parent_path().string();
  }
  return ".";
}

Status rvRegistryCreate(SessionId s, const std::string& dir) {
  // The database layer makes the directory and its catalogued system.db;
  // the registry table joins that same file.
  std::string why;
  // The reason from the database layer goes into the reported message.
  if (dbCreateDirectory(dir, &why) != 0) {
    report(s, "Cannot create the data directory " + dir + ": " + why);
    return HOST_IO_ERROR;
  }
  // Here create is true, so system.db is made if the database layer did not make it.
  Db db(systemDbPath(dir), true);
  if (!db.get()) {
    report(s, "Cannot create " + systemDbPath(dir) + ": " + db.error());
    return HOST_IO_ERROR;
  }
  char* err = nullptr;
  // On failure sqlite3_exec hands back a message that must be released with sqlite3_free.
  if (sqlite3_exec(db.get(), kCreateSql, nullptr, nullptr, &err) != SQLITE_OK) {
    report(s, "Cannot create the view registry in " + systemDbPath(dir) + ": " +
                  (err ? err : "unknown error"));
    sqlite3_free(err);
    return HOST_IO_ERROR;
  }
  return 0;
}

Status rvRegistryAttach(const std::string& dir) {
  // Cleared first, so any failure below leaves no directory attached rather than the previous one.
  attached().clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(systemDbPath(dir), ec)) return HOST_IO_ERROR;
  Db db(systemDbPath(dir), false);
  if (!db.get() || !hasViewreg(db.get())) return HOST_IO_ERROR;
  // The directory is recorded only after every check and dbSetDirectory have succeeded.
  if (dbSetDirectory(dir) != 0) return HOST_IO_ERROR;
  attached() = dir;
  return 0;
}

void rvRegistryDetach() { attached().clear(); }

const std::string& rvRegistryDir() { return attached(); }

Status rvRegister(SessionId s, uint32_t viewId, const std::string& module, uint32_t baseViewId) {
  char id[7], base[7] = "";
  // `base` stays "" when baseViewId is 0, so the row's BASEVIEW is '' and reads back as no base.
  if (!viewIdToText(viewId, id)) {
    report(s, "Cannot register: the view ID is not two letters and four digits");
    return HOST_BAD_ARGUMENT;
  }
  if (baseViewId != 0 && !viewIdToText(baseViewId, base)) {
    report(s, std::string("Cannot register view ") + id +
                  ": the base view ID is not two letters and four digits");
    return HOST_BAD_ARGUMENT;
  }
  if (!rvModuleNameValid(module)) {
    report(s, std::string("Cannot register view ") + id + ": module name '" + module +
                  "' is not a plain file name");
    return HOST_BAD_ARGUMENT;
  }
  // Checked after the arguments, so a bad argument is reported even when no directory is open.
  if (attached().empty()) {
    report(s, std::string("Cannot register view ") + id + ": no data directory is open");
    return HOST_IO_ERROR;
  }
  Db db(systemDbPath(attached()), false);
  sqlite3_stmt* st = nullptr;
  // A failed open is turned into SQLITE_CANTOPEN, so one report path below covers both an open
  // failure and a statement failure.
  int rc = db.get() ? sqlite3_prepare_v2(db.get(),
                                         "INSERT OR REPLACE INTO VIEWREG (VIEWID, MODULE, "
                                         "BASEVIEW) VALUES (?1, ?2, ?3)",
                                         -1, &st, nullptr)
                    : SQLITE_CANTOPEN;
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, id, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, module.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, base, -1, SQLITE_TRANSIENT);
    // VIEWID is the primary key, so INSERT OR REPLACE makes registering an ID again replace its
    // module and base.
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  }
  // The reason is read before finalizing: the connection's last error, or the open error when
  // there is no connection.
  std::string why = db.get() ? sqlite3_errmsg(db.get()) : db.error();
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) {
    report(s, std::string("Cannot register view ") + id + " in " + systemDbPath(attached()) + ": " +
                  why);
    return HOST_IO_ERROR;
  }
  return 0;
}

Status rvUnregister(uint32_t viewId) {
  if (attached().empty()) return HOST_IO_ERROR;
  Db db(systemDbPath(attached()), false);
  if (!db.get()) return HOST_IO_ERROR;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.get(), "DELETE FROM VIEWREG WHERE VIEWID = ?1", -1, &st, nullptr) !=
      SQLITE_OK) {
    return HOST_IO_ERROR;
  }
  const std::string id = idText(viewId);
  sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  Status status = sqlite3_step(st) == SQLITE_DONE ? 0 : HOST_IO_ERROR;
  sqlite3_finalize(st);
  // sqlite3_changes counts the rows the DELETE removed. Zero means the ID had no row, reported as
  // DB_NOT_FOUND.
  if (status == 0 && sqlite3_changes(db.get()) == 0) status = DB_NOT_FOUND;
  return status;
}

Status registerStaticView(uint32_t viewId, EntryPoint identifyEntry, EntryPoint rotoEntry,
                          uint32_t baseViewId) {
  char t[7];
  if (!viewIdToText(viewId, t) || !identifyEntry || !rotoEntry) return HOST_BAD_ARGUMENT;
  // `t` is reused only to validate the base ID, and its text is discarded.
  if (baseViewId != 0 && !viewIdToText(baseViewId, t)) return HOST_BAD_ARGUMENT;
  try {
    // Inserting into the map may throw bad_alloc, which is turned into VIEW_NO_MEMORY.
    staticViews()[viewId] = StaticView{identifyEntry, rotoEntry, baseViewId};
  } catch (const std::bad_alloc&) {
    return VIEW_NO_MEMORY;
  }
  return 0;
}

void unregisterStaticView(uint32_t viewId) { staticViews().erase(viewId); }

// On false, both outputs are left untouched.
bool staticViewEntries(uint32_t viewId, EntryPoint* identifyEntry, EntryPoint* rotoEntry) {
  auto it = staticViews().find(viewId);
  if (it == staticViews().end()) return false;
  *identifyEntry = it->second.identify;
  *rotoEntry = it->second.roto;
  return true;
}

Status rvLookup(uint32_t viewId, ViewRegistration* out) {
  if (!out) return HOST_BAD_ARGUMENT;
  *out = ViewRegistration{};
  char t[7];
  if (!viewIdToText(viewId, t)) return HOST_VIEW_UNKNOWN;
  if (!attached().empty()) {
    try {
      Status status = readRow(viewId, out);
      // A VIEWREG row takes precedence over an in-process registration of the same ID. Only a
      // missing row falls through, and a read error returns at once.
      if (status != HOST_VIEW_UNKNOWN) return status;
    } catch (const std::bad_alloc&) {
      return VIEW_NO_MEMORY;
    }
  }
  auto it = staticViews().find(viewId);
  if (it == staticViews().end()) return HOST_VIEW_UNKNOWN;
  out->viewId = viewId;
  out->baseViewId = it->second.base;
  // inProcess makes rvLoad take the entries from staticViewEntries instead of opening a module
  // file.
  out->inProcess = true;
  return 0;
}

}  // namespace host
