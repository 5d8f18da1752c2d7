// Run records in the company database's RUNREC table (host/runs.h).
//
// Map: makers | the request's text | the table | write, read, list,
// delete | a failed write's cause.
#include "host/runs.h"

#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "codec.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/owner_lock.h"
#include "link_internal.h"

namespace host {

namespace {

// --- makers ----------------------------------------------------------------------------------

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string MachineName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// The start time of process `pid` in clock ticks since boot (field 22 of
// /proc/PID/stat), or 0 when there is no such process. The command name
// (field 2) may hold blanks and parentheses: the fields after it are
// counted from its last ')'.
uint64_t ProcessStart(int64_t pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return 0;
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 1));
  std::string field;
  // Fields 3 (state) to 21, then 22.
  for (int n = 3; n <= 21; ++n)
    if (!(rest >> field)) return 0;
  uint64_t start = 0;
  if (!(rest >> start)) return 0;
  return start;
}

std::set<SessionId>& TemporarySessions() {
  static std::set<SessionId> sessions;
  return sessions;
}

void ForgetSession(SessionId s) { TemporarySessions().erase(s); }

// This process's maker lock and the process that took it.
struct MakerLock {
  OwnerLock lock;
  pid_t holder = 0;
};

MakerLock& TheMakerLock() {
  static MakerLock m;
  return m;
}

// True for the name of a maker's lock file (runMakerLockPath):
// ".runklv-MACHINE-BOOT-PID-START.lock", PID and START digits.
bool MakerLockName(const std::string& name) {
  const std::string head = ".runklv-", tail = ".lock";
  if (name.size() <= head.size() + tail.size() || name.rfind(head, 0) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string middle = name.substr(0, name.size() - tail.size());
  const size_t start = middle.rfind('-');
  const size_t pid = start == std::string::npos ? start : middle.rfind('-', start - 1);
  auto digits = [&](size_t from, size_t to) {
    return to > from && middle.find_first_not_of("0123456789", from) >= to;
  };
  return pid != std::string::npos && pid >= head.size() && digits(pid + 1, start) &&
         digits(start + 1, middle.size());
}

// True when the lock file `path` names a maker of this machine and boot
// whose process runs: a file made a moment ago, not yet locked, is not
// taken for an ended maker's.
bool SeenRunning(const std::string& dataDir, const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string middle = name.substr(0, name.size() - 5);  // without ".lock"
  const size_t start = middle.rfind('-');
  const size_t pid = middle.rfind('-', start - 1);
  RunMaker m;
  m.machine = MachineName();
  m.boot = FirstLine("/proc/sys/kernel/random/boot_id");
  try {
    m.pid = std::stoll(middle.substr(pid + 1, start - pid - 1));
    m.start = std::stoull(middle.substr(start + 1));
  } catch (const std::exception&) {
    return false;  // numbers no process has
  }
  return runMakerLockPath(dataDir, m) == path && runMakerState(m) == MakerState::kRunning;
}

// Adds to *paths the lock file of every maker that a run in the company
// file `db` names. False when the file cannot be read.
bool ReadMakers(sqlite3* db, const std::string& dataDir, std::set<std::string>* paths) {
  sqlite3_stmt* st = nullptr;
  bool table = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'RUNREC'",
                         -1, &st, nullptr) != SQLITE_OK)
    return false;
  int rc = sqlite3_step(st);
  table = rc == SQLITE_ROW;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
  if (!table) return true;  // no run was ever recorded here
  if (sqlite3_prepare_v2(db, "SELECT MACHINE, BOOTID, PID, PSTART FROM RUNREC WHERE PID <> 0", -1,
                         &st, nullptr) != SQLITE_OK)
    return false;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    RunMaker m;
    const unsigned char* machine = sqlite3_column_text(st, 0);
    const unsigned char* boot = sqlite3_column_text(st, 1);
    m.machine = machine == nullptr ? "" : reinterpret_cast<const char*>(machine);
    m.boot = boot == nullptr ? "" : reinterpret_cast<const char*>(boot);
    m.pid = sqlite3_column_int64(st, 2);
    m.start = static_cast<uint64_t>(sqlite3_column_int64(st, 3));
    paths->insert(runMakerLockPath(dataDir, m));
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// The lock files of the makers that a run in some company file of the
// installation `dataDir` (every DATA/*.db) names. False when a company
// file cannot be read: then which makers still have runs is not known.
bool MakersWithRuns(const std::string& dataDir, std::set<std::string>* paths) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
    std::error_code kind;
    if (entry.path().extension() != ".db" || !entry.is_regular_file(kind)) continue;
    sqlite3* db = nullptr;
    // Read-write as the links open it (a read-only connection to a WAL
    // file fails where its shared-memory file is missing); nothing writes.
    bool ok = sqlite3_open_v2(entry.path().c_str(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    if (ok) {
      sqlite3_busy_timeout(db, 2000);
      ok = ReadMakers(db, dataDir, paths);
    }
    sqlite3_close_v2(db);
    if (!ok) return false;
  }
  return !ec;
}

// --- the request's text ---------------------------------------------------------------------

std::string Trimmed(const char* p, size_t n) {
  std::string s(p, n);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The text of one field of a record image; false for a type it does not
// keep (real numbers and times are no part of a request).
bool FieldText(const FieldEntry& f, const unsigned char* image, std::string* out) {
  const unsigned char* p = image + f.offset;
  switch (f.type) {
    case kTypeText: *out = db::textToUtf8(reinterpret_cast<const char*>(p), f.wLength); return true;
    case kTypeDate: {
      int32_t v = 0;
      dateUnpack(p, &v);
      *out = std::to_string(v);
      return true;
    }
    case kTypeDecimal: *out = decToText(p, f.wLength, f.decimals); return true;
    case kTypeInt16:
    case kTypeBool: {
      int16_t v = 0;
      std::memcpy(&v, p, sizeof v);
      *out = std::to_string(v);
      return true;
    }
    case kTypeInt32: {
      int32_t v = 0;
      std::memcpy(&v, p, sizeof v);
      *out = std::to_string(v);
      return true;
    }
    case kTypeInt64: {
      int64_t v = 0;
      std::memcpy(&v, p, sizeof v);
      *out = std::to_string(v);
      return true;
    }
    default: return false;
  }
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string Unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::string RequestText(const FieldEntry* fields, size_t count, const unsigned char* image) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const FieldEntry& f = fields[i];
    std::string value;
    if (!fieldIsSecret(f) && !FieldText(f, image, &value)) continue;
    text += Trimmed(f.name, sizeof f.name) + "=" + Escaped(value) + "\n";
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> ParseRequest(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    out.emplace_back(line.substr(0, eq), Unescaped(line.substr(eq + 1)));
  }
  return out;
}

// --- the table -----------------------------------------------------------------------------

constexpr char kCreate[] =
    "CREATE TABLE IF NOT EXISTS RUNREC (SEQNO INTEGER PRIMARY KEY, REPORTID TEXT NOT NULL, "
    "MADE TEXT NOT NULL, USERID TEXT NOT NULL, MACHINE TEXT NOT NULL, BOOTID TEXT NOT NULL, "
    "PID INTEGER NOT NULL, PSTART INTEGER NOT NULL, REQUEST TEXT NOT NULL)";

// The company link behind `link`, or nullptr with *st set.
db::Link* CompanyLink(LinkId link, Status* st) {
  db::Link* l = db::linkFind(link);
  *st = l == nullptr ? HOST_BAD_HANDLE : l->org.empty() ? HOST_BAD_ARGUMENT : 0;
  return *st == 0 ? l : nullptr;
}

bool TableExists(db::Link* l) {
  sqlite3_stmt* st = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(l->db,
                         "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'RUNREC'", -1,
                         &st, nullptr) == SQLITE_OK)
    found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

// Runs one writing statement with its text values and integers bound in
// order (`bind` binds them), inside the link's transaction rules.
template <typename Bind>
Status Write(db::Link* l, const char* sql, Bind bind) {
  Status st = db::linkWriteCheck(l);
  if (st != 0) return st;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(l->db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "prepare");
  bind(stmt);
  rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  db::linkChanged(l);
  if (rc != SQLITE_DONE) {
    st = db::linkEngineError(l, rc, "run record");
    db::linkWriteFailed(l);
    return st;
  }
  return 0;
}

std::string Column(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t == nullptr ? std::string() : reinterpret_cast<const char*>(t);
}

void ReadRow(sqlite3_stmt* st, RunRecord* r, bool request) {
  r->seqno = sqlite3_column_int64(st, 0);
  r->reportId = Column(st, 1);
  r->made = Column(st, 2);
  r->user = Column(st, 3);
  r->maker.machine = Column(st, 4);
  r->maker.boot = Column(st, 5);
  r->maker.pid = sqlite3_column_int64(st, 6);
  r->maker.start = static_cast<uint64_t>(sqlite3_column_int64(st, 7));
  r->request.clear();
  if (request) r->request = ParseRequest(Column(st, 8));
}

// Reads the rows of `sql` (one bound integer when `seqno` is not 0).
Status Read(db::Link* l, const char* sql, int64_t seqno, bool request,
            std::vector<RunRecord>* out) {
  out->clear();
  db::linkResumeRead(l);
  if (!TableExists(l)) return 0;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(l->db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "prepare");
  if (seqno != 0) sqlite3_bind_int64(st, 1, seqno);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    RunRecord r;
    ReadRow(st, &r, request);
    out->push_back(std::move(r));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return db::linkEngineError(l, rc, "read run records");
  return 0;
}

std::string UtcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

RunMaker runThisProcess() {
  RunMaker m;
  m.machine = MachineName();
  m.boot = FirstLine("/proc/sys/kernel/random/boot_id");
  m.pid = static_cast<int64_t>(getpid());
  m.start = ProcessStart(m.pid);
  return m;
}

MakerState runMakerState(const RunMaker& maker) {
  if (maker.none()) return MakerState::kNone;
  if (maker.machine != MachineName()) return MakerState::kRunning;
  if (maker.boot != FirstLine("/proc/sys/kernel/random/boot_id")) return MakerState::kEnded;
  const uint64_t start = ProcessStart(maker.pid);
  return start != 0 && start == maker.start ? MakerState::kRunning : MakerState::kEnded;
}

std::string runMakerLockPath(const std::string& dataDir, const RunMaker& maker) {
  // Only the characters a host name and a boot ID hold go into the name.
  std::string name = ".runklv-" + maker.machine + "-" + maker.boot + "-" +
                     std::to_string(maker.pid) + "-" + std::to_string(maker.start) + ".lock";
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  return dataDir + "/" + name;
}

bool runHoldMakerLock(const std::string& dataDir, std::string* why) {
  MakerLock& m = TheMakerLock();
  if (m.lock.held()) return true;
  if (!m.lock.hold(runMakerLockPath(dataDir, runThisProcess()), why)) return false;
  m.holder = ::getpid();
  return true;
}

void runReleaseMakerLock(const std::string& dataDir) {
  MakerLock& m = TheMakerLock();
  // A child of this process shares the lock but owns nothing of it.
  if (!m.lock.held() || m.holder != ::getpid()) return;
  std::set<std::string> named;
  const bool known = MakersWithRuns(dataDir, &named);
  if (known && named.count(m.lock.path()) == 0) m.lock.release();
  else m.lock.drop();
}

int runForgetEndedMakers(const std::string& dataDir) {
  std::vector<std::string> ended;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
    const std::string path = entry.path().string();
    if (!MakerLockName(entry.path().filename().string())) continue;
    if (ownerLockState(path) != LockState::kFree || SeenRunning(dataDir, path)) continue;
    ended.push_back(path);
  }
  if (ended.empty()) return 0;
  // A file that a run still names stays: it proves that run's maker ended
  // to every process alike, until the run is removed (runForgetMaker).
  std::set<std::string> named;
  if (!MakersWithRuns(dataDir, &named)) return 0;
  int removed = 0;
  for (const std::string& path : ended)
    if (named.count(path) == 0 && ::unlink(path.c_str()) == 0) ++removed;
  return removed;
}

MakerState runMakerState(const RunMaker& maker, const std::string& dataDir) {
  if (maker.none()) return MakerState::kNone;
  switch (ownerLockState(runMakerLockPath(dataDir, maker))) {
    case LockState::kHeld:
    case LockState::kUnknown: return MakerState::kRunning;
    case LockState::kFree: return MakerState::kEnded;
    case LockState::kMissing: break;
  }
  return runMakerState(maker);
}

void runForgetMaker(const std::string& dataDir, const RunMaker& maker) {
  if (maker.none()) return;
  const std::string path = runMakerLockPath(dataDir, maker);
  if (ownerLockState(path) == LockState::kFree) ::unlink(path.c_str());
}

void runSetTemporary(SessionId s, bool temporary) {
  static const bool hooked = [] {
    sessionAddCloseHook(ForgetSession);
    return true;
  }();
  (void)hooked;
  if (temporary) TemporarySessions().insert(s);
  else TemporarySessions().erase(s);
}

std::string RunRecord::value(const std::string& field) const {
  for (const auto& [name, v] : request)
    if (name == field) return v;
  return "";
}

Status runRecordWrite(LinkId link, int64_t seqno, const std::string& reportId,
                      const FieldEntry* fields, size_t count, const void* image) {
  Status st = 0;
  db::Link* l = CompanyLink(link, &st);
  if (l == nullptr) return st;
  if (seqno < 1 || (count > 0 && (fields == nullptr || image == nullptr))) return HOST_BAD_ARGUMENT;
  const RunMaker maker = TemporarySessions().count(l->session) != 0 ? runThisProcess() : RunMaker{};
  const std::string request = RequestText(fields, count, static_cast<const unsigned char*>(image));
  const std::string made = UtcNow();
  st = Write(l, kCreate, [](sqlite3_stmt*) {});
  if (st != 0) return st;
  return Write(l,
               "INSERT OR REPLACE INTO RUNREC (SEQNO, REPORTID, MADE, USERID, MACHINE, BOOTID, "
               "PID, PSTART, REQUEST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               [&](sqlite3_stmt* s) {
                 sqlite3_bind_int64(s, 1, seqno);
                 const std::string id = Trimmed(reportId.data(), reportId.size());
                 sqlite3_bind_text(s, 2, id.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(s, 3, made.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(s, 4, l->user.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(s, 5, maker.machine.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(s, 6, maker.boot.c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int64(s, 7, maker.pid);
                 sqlite3_bind_int64(s, 8, static_cast<int64_t>(maker.start));
                 sqlite3_bind_text(s, 9, request.c_str(), -1, SQLITE_TRANSIENT);
               });
}

Status runRecordRead(LinkId link, int64_t seqno, RunRecord* out) {
  Status st = 0;
  db::Link* l = CompanyLink(link, &st);
  if (l == nullptr) return st;
  if (out == nullptr || seqno < 1) return HOST_BAD_ARGUMENT;
  std::vector<RunRecord> rows;
  st = Read(l,
            "SELECT SEQNO, REPORTID, MADE, USERID, MACHINE, BOOTID, PID, PSTART, REQUEST "
            "FROM RUNREC WHERE SEQNO = ?",
            seqno, true, &rows);
  if (st != 0) return st;
  if (rows.empty()) return DB_NOT_FOUND;
  *out = std::move(rows.front());
  return 0;
}

Status runRecordList(LinkId link, std::vector<RunRecord>* out) {
  Status st = 0;
  db::Link* l = CompanyLink(link, &st);
  if (l == nullptr) return st;
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  return Read(l,
              "SELECT SEQNO, REPORTID, MADE, USERID, MACHINE, BOOTID, PID, PSTART, '' "
              "FROM RUNREC ORDER BY SEQNO",
              0, false, out);
}

Status runRecordDelete(LinkId link, int64_t seqno) {
  Status st = 0;
  db::Link* l = CompanyLink(link, &st);
  if (l == nullptr) return st;
  if (!TableExists(l)) return 0;
  return Write(l, "DELETE FROM RUNREC WHERE SEQNO = ?",
               [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, seqno); });
}

std::string lnkWriteProblem(LinkId link) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return "";
  const int primary = l->last.detail & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || l->last.status == DB_LOCKED)
    return db::linkBusyText(l);
  if (primary == SQLITE_FULL) return "no space left on the device of " + l->path;
  return "";
}

}  // namespace host
