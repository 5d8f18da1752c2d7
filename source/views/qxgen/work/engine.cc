// The work database's SQLite calls with staged faults (engine.h).
#include "engine.h"

#include <cassert>

namespace qxgen::work::engine {
namespace {

struct Fault {
  int nth = 0;  // 0: none staged
  int code = SQLITE_OK;
  int calls = 0;
  bool fired = false;
};

constexpr int kCalls = 3;
thread_local Fault faults[kCalls];
// The code of the fault that answered the last call, SQLITE_OK otherwise.
thread_local int lastFault = SQLITE_OK;

// Whether this call of kind `call` is the staged one; counts it.
bool Fires(Call call) {
  Fault& f = faults[static_cast<int>(call)];
  lastFault = SQLITE_OK;
  if (f.nth == 0 || f.fired) return false;
  if (++f.calls != f.nth) return false;
  f.fired = true;
  lastFault = f.code;
  return true;
}

}  // namespace

void StageFault(Call call, int nth, int code) {
  assert(nth >= 1 && code != SQLITE_OK);
  faults[static_cast<int>(call)] = Fault{nth, code, 0, false};
}

void ClearFaults() {
  for (Fault& f : faults) f = Fault{};
  lastFault = SQLITE_OK;
}

bool FaultFired(Call call) { return faults[static_cast<int>(call)].fired; }

int Prepare(sqlite3* db, const char* sql, sqlite3_stmt** out) {
  assert(db != nullptr && out != nullptr);
  if (Fires(Call::kPrepare)) {
    *out = nullptr;
    return lastFault;
  }
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
}

int Step(sqlite3_stmt* st) {
  assert(st != nullptr);  // an open statement
  if (Fires(Call::kStep)) return lastFault;
  return sqlite3_step(st);
}

int BindText(sqlite3_stmt* st, int index, const char* text, int length, void (*dtor)(void*)) {
  assert(st != nullptr);  // an open statement; an index out of range answers SQLITE_RANGE
  if (Fires(Call::kBind)) return lastFault;
  return sqlite3_bind_text(st, index, text, length, dtor);
}

int BindInt(sqlite3_stmt* st, int index, int value) {
  assert(st != nullptr);  // an open statement; an index out of range answers SQLITE_RANGE
  if (Fires(Call::kBind)) return lastFault;
  return sqlite3_bind_int(st, index, value);
}

int BindInt64(sqlite3_stmt* st, int index, sqlite3_int64 value) {
  assert(st != nullptr);  // an open statement; an index out of range answers SQLITE_RANGE
  if (Fires(Call::kBind)) return lastFault;
  return sqlite3_bind_int64(st, index, value);
}

int BindBlob(sqlite3_stmt* st, int index, const void* data, int length, void (*dtor)(void*)) {
  assert(st != nullptr);  // an open statement; an index out of range answers SQLITE_RANGE
  if (Fires(Call::kBind)) return lastFault;
  return sqlite3_bind_blob(st, index, data, length, dtor);
}

const char* ErrMsg(sqlite3* db) {
  if (lastFault != SQLITE_OK) return sqlite3_errstr(lastFault);
  return sqlite3_errmsg(db);
}

}  // namespace qxgen::work::engine
