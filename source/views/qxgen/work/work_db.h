// The generator's work database: a private SQLite database in memory, one
// per generation run, holding the eleven work tables (work_catalogue.h).
//
// It is the product's own scratch database: it links SQLite itself, is
// reached by no host call and follows none of the host's storage rules
// (work_catalogue.h states its own). Nothing in it outlives the run.
//
// Failures are posted once, at severity 3, on the session's message stack,
// cut to 255 characters, and answered with SQLite's result code (always
// positive, so the generator's status merge treats it as an error; the one
// code that is a warning among the generator's statuses, SQLITE_IOERR 10,
// is answered as SQLITE_ERROR 1: see Answer):
//   open              "Can't open database: %s  "
//   exec (create, drop, empty)
//                     "SQL error: %s   "
//   prepare, step     "SQL error: %s\n" (the caller's choice of text)
//   bind              "SQL error: Could not bind to index %d"
// Failing steps of CreateTables are traced with
// "DB_ERRNUM #%d IN '%s' LINE #%d EXECUTING '%s'".
//
// Statements are owned by Statement objects, which let them go on every way
// out; Close refuses nothing: it finalizes what a careless caller left and
// closes the connection, answering whether that was clean.
//
// Prepared statements are kept for reuse: from the second time a SQL text
// is prepared, Prepare lends a kept statement of that text that no one
// holds (reset, its parameters NULL, exactly as a new one) and prepares
// anew only when none is free, so a statement in use is never handed out
// twice and a loop nested in a loop over the same SQL gets a statement of
// its own. A text prepared only once is never kept (a wide SELECT * holds
// about 100 KiB), and what is kept is bounded in count and memory. Giving a lent statement back
// (the Statement's Finalize, destructor or assignment) resets it and clears its bindings. Every
// change of the tables through this class (CreateTables, DropTable, Exec) lets the kept statements
// go, so a statement is never reused across a table dropped or created; statements still lent then
// are finalized when they come back. A statement that changes the tables must therefore run through
// Exec, not Prepare.
//
// Map: statements; the connection; column binders and readers; row buffers.
#ifndef QXGEN_WORK_WORK_DB_H
#define QXGEN_WORK_WORK_DB_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/session.h"
#include "host/status.h"
#include "work_catalogue.h"

// SQLite's handles, opaque here: the generator never calls SQLite itself.
struct sqlite3;
struct sqlite3_stmt;

namespace qxgen::work {

// What Step answers besides an error: a row is there (SQLITE_ROW), the
// statement has run to its end (SQLITE_DONE).
inline constexpr int kRow = 100;
inline constexpr int kDone = 101;

// --- statements ---------------------------------------------------------------------

// A statement kept by a WorkDb for reuse; shared with the Statement it is
// lent to, so that either may go first.
struct KeptStatement {
  sqlite3_stmt* stmt = nullptr;  // nullptr once finalized
  bool lent = false;             // held by a Statement
  bool retired = false;          // let go by the connection: finalized on return
  uint64_t lastUse = 0;          // the connection's lend counter at the last lend
  size_t bytes = 0;              // SQLite's memory for the statement when kept
};

// A prepared statement, let go when the object goes (or by Finalize): one
// it owns is finalized, one lent by the connection's store goes back to it
// (work_db.h's head).
class Statement {
 public:
  Statement() = default;
  ~Statement() { Finalize(); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& o) noexcept : stmt_(o.stmt_), kept_(std::move(o.kept_)) {
    o.stmt_ = nullptr;
  }
  Statement& operator=(Statement&& o) noexcept;

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  void Finalize();
  // Resets the statement and clears its bindings.
  void Reset();
  // Takes ownership of `s` (letting go the one held before).
  void Adopt(sqlite3_stmt* s);
  // Whether the statement was lent by a connection's store.
  bool IsLent() const { return kept_ != nullptr; }

 private:
  friend class WorkDb;
  // Holds the store's statement `k` (letting go the one held before).
  void Borrow(std::shared_ptr<KeptStatement> k);

  sqlite3_stmt* stmt_ = nullptr;
  std::shared_ptr<KeptStatement> kept_;  // set while lent
};

// The status of SQLite's result code `rc` (not 0): `rc` itself, except
// SQLITE_IOERR (10, a warning among the generator's statuses, which the
// status merge would let pass), answered as SQLITE_ERROR (1).
host::Status Answer(int rc);

// --- the connection --------------------------------------------------------------------

class WorkDb {
 public:
  // Messages go to `session`'s message stack.
  explicit WorkDb(host::SessionId session) : session_(session) {}
  ~WorkDb() { Close(); }
  WorkDb(const WorkDb&) = delete;
  WorkDb& operator=(const WorkDb&) = delete;

  // Opens a new, empty database on ":memory:". A failed open still leaves
  // SQLite a handle, which is closed here. Answers 0 or SQLite's code after
  // "Can't open database: %s  ". Opening an open database closes it first.
  host::Status Open();
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }
  host::SessionId session() const { return session_; }

  // Closes the connection (nothing when closed). Statements still
  // unfinalized are finalized first; the answer is then SQLITE_MISUSE
  // (a caller's fault), else SQLite's answer to the close, 0 when clean.
  // The connection is gone afterwards in every case.
  host::Status Close();

  // Drops the eleven tables (all drops first), then creates them, in the
  // catalogue's order; stops at the first failure, which is traced.
  host::Status CreateTables(const WorkCatalogue& catalogue);
  // "DROP TABLE IF EXISTS %s;" and "DELETE FROM %s;".
  host::Status DropTable(std::string_view name);
  host::Status EmptyTable(std::string_view name);
  // Executes one statement that returns no rows. A row it returns anyway
  // goes to the message log as "%s = %s\n" per column (never a blocking
  // box). A failure posts "SQL error: %s   ".
  host::Status Exec(const std::string& sql);

  // Prepares `sql` into `out`, lending a kept statement of the same text
  // when one is free (work_db.h's head). A failure posts `failText` (one
  // %s: the database's message), finalizes whatever SQLite handed back and
  // answers SQLite's code; `out` then holds nothing.
  host::Status Prepare(const std::string& sql, Statement* out,
                       const char* failText = "SQL error: %s\n");
  // The statements kept for reuse, lent or free.
  size_t KeptCount() const;
  // The most statements kept, and the most memory they hold (as SQLite
  // counts it when each is prepared); a new one beyond either replaces
  // free ones, lent longest ago first, or is not kept when that is not
  // enough.
  static constexpr size_t kKeptMax = 64;
  static constexpr size_t kKeptBytes = size_t{4} << 20;
  // The most texts remembered as prepared once and not kept; beyond it the
  // memory starts afresh.
  static constexpr size_t kOnceMax = 1024;
  // Steps `st`: SQLITE_ROW or SQLITE_DONE as they come; any other answer
  // posts "SQL error: %s\n" and is returned as the status (positive).
  int Step(Statement& st);

  // Binders: parameter `index` counted from 1. The value is copied by
  // SQLite, so the caller's buffer may change after the call. Text is bound
  // at exactly `length` bytes (trailing blanks kept). A failure posts
  // "SQL error %d: %s   " (text) or "SQL error: Could not bind to index %d"
  // (integer, blob) and answers SQLite's code.
  host::Status BindText(Statement& st, int index, const void* text, size_t length);
  host::Status BindInt(Statement& st, int index, int32_t value);
  host::Status BindBlob(Statement& st, int index, const void* data, size_t length);
  host::Status BindInt64(Statement& st, int index, int64_t value);
  // Binds a rowid and answers SQLite's code (0 bound), posting nothing:
  // the caller posts its own message (WithMessage) on a failure.
  int BindRowid(Statement& st, int index, int64_t rowid);

  // The rows changed by the last insert, update or delete, and the rowid
  // of the last row inserted.
  int Changes() const;
  int64_t LastInsertRowid() const;

  // Binds `value` (the column's size in the view's form: n text bytes, an
  // int16_t, an int32_t, 10 packed bytes) as column `c` is stored: a 16-bit
  // value without sign.
  host::Status BindColumn(Statement& st, int index, const WorkColumn& c, const void* value);
  // BindColumn without SQLite's copy of a text or blob: `value` must stay
  // unchanged until the statement has been stepped and reset.
  host::Status BindColumnInPlace(Statement& st, int index, const WorkColumn& c, const void* value);

  // Posts `text` at `severity`, cut to 255 characters.
  void Post(int severity, const std::string& text) const;
  // Formats `format` (one %s) with the connection's current message.
  std::string WithMessage(const char* format) const;

 private:
  // Lets every kept statement go: free ones are finalized, lent ones
  // retire and are finalized when they come back.
  void ForgetKept();
  // Makes room for one more kept statement of `bytes`; false when the free
  // ones are not enough.
  bool RoomFor(size_t bytes);
  // Whether `sql` is prepared for the first time since the statements
  // were last let go (and remembers it); a text kept or seen before is not.
  bool SeenFirst(const std::string& sql);
  host::Status ExecOnly(const std::string& sql);

  host::SessionId session_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::vector<std::shared_ptr<KeptStatement>>> kept_;
  // Statements let go while lent, until they come back.
  std::vector<std::shared_ptr<KeptStatement>> retired_;
  size_t keptCount_ = 0;
  size_t keptBytes_ = 0;
  std::unordered_set<std::string> once_;
  uint64_t lends_ = 0;
};

// --- column readers ---------------------------------------------------------------------

// Column `col` of the current row of `st`:
// a text copied into exactly n bytes, at most n of the stored bytes and
// blank-padded (NULL reads as blanks);
void ColumnText(sqlite3_stmt* st, int col, void* out, size_t n);
// a 16-bit value: the low 16 bits of the stored number, as signed
// (65535 reads as -1; NULL as 0);
int16_t ColumnInt16(sqlite3_stmt* st, int col);
// a 32-bit value (NULL as 0);
int32_t ColumnInt32(sqlite3_stmt* st, int col);
// a 64-bit value, a rowid (NULL as 0);
int64_t ColumnInt64(sqlite3_stmt* st, int col);
// a packed decimal: a 10-byte blob as it is; an integer (a run number's
// DEFAULT 0) as that number packed; anything else (NULL, a blob of another
// size) as the packed zero. Never reads past the stored value.
void ColumnPacked(sqlite3_stmt* st, int col, unsigned char out[kPackedBytes]);
// The value of column `col` into `out` in the view's form for column `c`
// (its size bytes).
void ReadColumn(sqlite3_stmt* st, int col, const WorkColumn& c, void* out);

// --- row buffers ------------------------------------------------------------------------

// One row of a work table in the view's form: every column's value at its
// own offset with its view field's size, zeroed when made.
class RowBuffer {
 public:
  explicit RowBuffer(const WorkTable& table);
  const WorkTable& table() const { return *table_; }
  // Column `column`'s bytes; the column must be one of the table's.
  unsigned char* at(size_t column) {
    assert(column < offsets_.size());
    return data_.data() + offsets_[column];
  }
  const unsigned char* at(size_t column) const {
    assert(column < offsets_.size());
    return data_.data() + offsets_[column];
  }
  // Reads every column of the current row of `st` (columns in table order).
  void Read(sqlite3_stmt* st);
  // Binds every column to parameters 1..N of `st`; the first failure.
  host::Status BindAll(WorkDb& db, Statement& st) const;
  // The text of a text column without its trailing blanks.
  std::string Text(size_t column) const;
  // The text of a text column at its full width (trailing blanks kept).
  std::string Full(size_t column) const;
  // A 16- or 32-bit column's value; 0 for a column of another kind.
  int32_t Int(size_t column) const;

 private:
  const WorkTable* table_;
  std::vector<size_t> offsets_;
  std::vector<unsigned char> data_;
};

// The packed zero (nine zero bytes, then the plus sign 0x0C).
void PackedZero(unsigned char out[kPackedBytes]);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_WORK_DB_H
