// The SQLite calls of the work database that can fail while a run works:
// prepare, step and the binders. Every one of them goes through here, so
// that a test can stage a failure of any one and see what the generator
// makes of it (LevelDB's fault-injection tests, on a smaller scale).
//
// Internal to work/: the generator reaches the database through
// work_db.h and the stores, never through this file.
//
// A staged fault makes the nth call of one kind (counted from 1 after
// StageFault) answer `code` without reaching SQLite; the calls before and
// after it run as usual. ErrMsg then answers SQLite's text for `code`
// ("disk I/O error" for SQLITE_IOERR) until the next call of any kind, as
// sqlite3_errmsg would after a real failure. Faults are per thread.
#ifndef QXGEN_WORK_ENGINE_H
#define QXGEN_WORK_ENGINE_H

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>

namespace qxgen::work::engine {

// --- staged faults ------------------------------------------------------------------

enum class Call : uint8_t { kPrepare, kStep, kBind };

// Makes the nth call (n >= 1) of kind `call` from now on answer `code`
// (an SQLite error code); replaces a fault staged before for that kind.
void StageFault(Call call, int nth, int code);
// Lets every staged fault go.
void ClearFaults();
// Whether a staged fault has fired since it was staged.
bool FaultFired(Call call);

// --- the calls ----------------------------------------------------------------------

int Prepare(sqlite3* db, const char* sql, sqlite3_stmt** out);
int Step(sqlite3_stmt* st);
int BindText(sqlite3_stmt* st, int index, const char* text, int length, void (*dtor)(void*));
int BindInt(sqlite3_stmt* st, int index, int value);
int BindInt64(sqlite3_stmt* st, int index, sqlite3_int64 value);
int BindBlob(sqlite3_stmt* st, int index, const void* data, int length, void (*dtor)(void*));
// The connection's message, or the staged fault's text right after it fired.
const char* ErrMsg(sqlite3* db);

}  // namespace qxgen::work::engine

#endif  // QXGEN_WORK_ENGINE_H
