// The work database (work_db.h).
#include "work_db.h"

#include <sqlite3.h>

#include <cassert>
#include <cstdio>
#include <cstring>

#include "engine.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/trace.h"

namespace qxgen::work {

static_assert(kRow == SQLITE_ROW && kDone == SQLITE_DONE);

namespace {

constexpr size_t kMessageMax = 255;
constexpr const char* kSource = "qxgen5";

// printf with one text argument into at most 255 characters.
std::string Format(const char* format, const char* arg) {
  char buf[kMessageMax + 1];
  std::snprintf(buf, sizeof buf, format, arg);
  return buf;
}

}  // namespace

host::Status Answer(int rc) {
  // SQLite's I/O error has the number the generator's statuses give a
  // warning (10), which the status merge would let pass.
  return static_cast<host::Status>(rc == host::VIEW_WARNING ? SQLITE_ERROR : rc);
}

namespace {

void Trace(host::Status s, int line, const std::string& call) {
  host::tracePrintf("DB_ERRNUM #%d IN '%s' LINE #%d EXECUTING '%s'", s, kSource, line,
                    call.c_str());
}

// The row callback of Exec: statements run through Exec return no rows,
// but one that did would show each column in the message log.
int ShowRow(void* context, int columns, char** values, char** names) {
  const auto* db = static_cast<const WorkDb*>(context);
  for (int i = 0; i < columns; ++i) {
    std::string text = std::string(names[i]) + " = " + (values[i] ? values[i] : "NULL") + "\n";
    if (text.size() > kMessageMax) text.resize(kMessageMax);
    host::msgBox(db->session(), 1, text);
  }
  return 0;
}

}  // namespace

// --- statements ---------------------------------------------------------------------

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    Finalize();
    stmt_ = o.stmt_;
    kept_ = std::move(o.kept_);
    o.stmt_ = nullptr;
  }
  return *this;
}

void Statement::Finalize() {
  if (kept_ != nullptr) {
    // Back to the store: reset and unbound, or finalized when the store
    // has let it go meanwhile (and not at all when the connection closed).
    KeptStatement& k = *kept_;
    if (k.stmt != nullptr) {
      if (k.retired) {
        sqlite3_finalize(k.stmt);
        k.stmt = nullptr;
      } else {
        sqlite3_reset(k.stmt);
        sqlite3_clear_bindings(k.stmt);
      }
    }
    k.lent = false;
    kept_.reset();
  } else if (stmt_ != nullptr) {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

void Statement::Reset() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void Statement::Adopt(sqlite3_stmt* s) {
  Finalize();
  stmt_ = s;
}

void Statement::Borrow(std::shared_ptr<KeptStatement> k) {
  Finalize();
  k->lent = true;
  stmt_ = k->stmt;
  kept_ = std::move(k);
}

// --- the connection --------------------------------------------------------------------

void WorkDb::Post(int severity, const std::string& text) const {
  host::msgPostText(session_, severity,
                    text.size() > kMessageMax ? text.substr(0, kMessageMax) : text);
}

std::string WorkDb::WithMessage(const char* format) const {
  return Format(format, db_ != nullptr ? engine::ErrMsg(db_) : "out of memory");
}

host::Status WorkDb::Open() {
  Close();
  sqlite3* db = nullptr;
  // The connection is the run's alone and used by one thread at a time:
  // without SQLite's per-connection mutex, every bind, step and column
  // read skips a lock and unlock.
  const int rc = sqlite3_open_v2(
      ":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    db_ = db;
    // Pages of 8 KiB hold two report lines (about 3.8 KiB each) where
    // 4 KiB pages hold one: half the page allocations for the same rows.
    // Only a matter of speed: the database keeps its default when refused.
    sqlite3_exec(db, "PRAGMA page_size = 8192;", nullptr, nullptr, nullptr);
    // The engine's other settings keep their defaults: turning secure
    // delete off, dropping the journal, a larger page cache, temporary
    // storage in memory and exclusive locking were each timed on a large
    // run, and none gained beyond the spread of its rounds.
    return host::VIEW_OK;
  }
  Post(3, Format("Can't open database: %s  ",
                 db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  if (db != nullptr) sqlite3_close(db);
  return Answer(rc);
}

host::Status WorkDb::Close() {
  if (db_ == nullptr) return host::VIEW_OK;
  // Kept statements go first; one still lent is a caller's fault like any
  // statement left open: it is finalized here, and its holder's Finalize
  // finds nothing left to do.
  ForgetKept();
  const size_t lent = retired_.size();  // ForgetKept left only those still lent
  for (const std::shared_ptr<KeptStatement>& k : retired_) {
    sqlite3_finalize(k->stmt);
    k->stmt = nullptr;
  }
  retired_.clear();
  int rc = sqlite3_close(db_);
  if (rc == SQLITE_BUSY) {
    // A statement was left unfinalized: finalize it so that the database's
    // memory goes with the run, and tell the caller.
    while (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr)) sqlite3_finalize(s);
    sqlite3_close(db_);
    rc = SQLITE_MISUSE;
  }
  if (rc == SQLITE_OK && lent > 0) rc = SQLITE_MISUSE;
  db_ = nullptr;
  return Answer(rc);
}

// --- kept statements ------------------------------------------------------------------

size_t WorkDb::KeptCount() const { return keptCount_; }

void WorkDb::ForgetKept() {
  for (auto& [sql, list] : kept_) {
    for (std::shared_ptr<KeptStatement>& k : list) {
      if (k->lent) {
        k->retired = true;
        retired_.push_back(std::move(k));
      } else {
        sqlite3_finalize(k->stmt);
        k->stmt = nullptr;
      }
    }
  }
  kept_.clear();
  keptCount_ = 0;
  keptBytes_ = 0;
  once_.clear();
  // Retired statements already given back are finalized: drop them.
  std::erase_if(retired_,
                [](const std::shared_ptr<KeptStatement>& k) { return k->stmt == nullptr; });
}

bool WorkDb::RoomFor(size_t bytes) {
  // Replace free statements, the one lent longest ago first, until the new
  // one fits the count and the memory.
  while (keptCount_ >= kKeptMax || (keptCount_ > 0 && keptBytes_ + bytes > kKeptBytes)) {
    auto oldestText = kept_.end();
    size_t oldestAt = 0;
    uint64_t oldest = UINT64_MAX;
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      for (size_t i = 0; i < it->second.size(); ++i) {
        const KeptStatement& k = *it->second[i];
        if (!k.lent && k.lastUse < oldest) {
          oldest = k.lastUse;
          oldestText = it;
          oldestAt = i;
        }
      }
    }
    if (oldestText == kept_.end()) return false;
    std::vector<std::shared_ptr<KeptStatement>>& list = oldestText->second;
    sqlite3_finalize(list[oldestAt]->stmt);
    list[oldestAt]->stmt = nullptr;
    keptBytes_ -= list[oldestAt]->bytes;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(oldestAt));
    if (list.empty()) kept_.erase(oldestText);
    --keptCount_;
  }
  return true;
}

host::Status WorkDb::Exec(const std::string& sql) {
  // The statement may change the tables: kept statements go.
  ForgetKept();
  return ExecOnly(sql);
}

host::Status WorkDb::ExecOnly(const std::string& sql) {
  assert(db_ != nullptr);  // an open connection
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), ShowRow, this, &error);
  if (rc == SQLITE_OK) return host::VIEW_OK;
  Post(3, Format("SQL error: %s   ", error != nullptr ? error : sqlite3_errstr(rc)));
  sqlite3_free(error);
  return Answer(rc);
}

host::Status WorkDb::DropTable(std::string_view name) {
  return Exec("DROP TABLE IF EXISTS " + std::string(name) + ";");
}

host::Status WorkDb::EmptyTable(std::string_view name) {
  // Rows go, the tables stay: kept statements stay valid.
  return ExecOnly("DELETE FROM " + std::string(name) + ";");
}

host::Status WorkDb::CreateTables(const WorkCatalogue& catalogue) {
  host::RunningStatus kept;
  for (const WorkTable& t : catalogue.tables) {
    if (!kept.Ok(DropTable(t.name))) {
      Trace(kept, __LINE__, "dropTABLE (lpv, \"" + t.name + "\")");
      return kept;
    }
  }
  for (const WorkTable& t : catalogue.tables) {
    if (!kept.Ok(Exec(t.CreateSql()))) {
      Trace(kept, __LINE__, "create" + t.name + " (lpv)");
      return kept;
    }
  }
  return kept;
}

host::Status WorkDb::Prepare(const std::string& sql, Statement* out, const char* failText) {
  assert(db_ != nullptr && out != nullptr);  // an open connection
  out->Finalize();
  ++lends_;
  auto found = kept_.find(sql);
  if (found != kept_.end()) {
    for (const std::shared_ptr<KeptStatement>& k : found->second) {
      if (k->lent) continue;
      k->lastUse = lends_;
      out->Borrow(k);
      return host::VIEW_OK;
    }
  }
  sqlite3_stmt* s = nullptr;
  const int rc = engine::Prepare(db_, sql.c_str(), &s);
  if (rc != SQLITE_OK) {
    if (s != nullptr) sqlite3_finalize(s);
    Post(3, WithMessage(failText));
    return Answer(rc);
  }
  // Text without a statement (blanks, a comment) prepares to nothing: not
  // kept. A text seen for the first time is not kept either: most of those
  // run once per run, and a wide statement holds much memory.
  if (s == nullptr || SeenFirst(sql)) {
    out->Adopt(s);
    return host::VIEW_OK;
  }
  const size_t bytes = static_cast<size_t>(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_MEMUSED, 0));
  if (!RoomFor(bytes)) {
    out->Adopt(s);
    return host::VIEW_OK;
  }
  auto k = std::make_shared<KeptStatement>();
  k->stmt = s;
  k->bytes = bytes;
  k->lastUse = lends_;
  kept_[sql].push_back(k);
  ++keptCount_;
  keptBytes_ += bytes;
  out->Borrow(std::move(k));
  return host::VIEW_OK;
}

bool WorkDb::SeenFirst(const std::string& sql) {
  if (kept_.count(sql) != 0 || once_.erase(sql) != 0) return false;
  if (once_.size() >= kOnceMax) once_.clear();
  once_.insert(sql);
  return true;
}

int WorkDb::Step(Statement& st) {
  assert(st.get() != nullptr);  // a prepared statement
  const int rc = engine::Step(st.get());
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  Post(3, WithMessage("SQL error: %s\n"));
  return Answer(rc);
}

namespace {
// The message of a failed text bind, answering SQLite's code.
host::Status TextBindFailed(const WorkDb& db, int rc) {
  char buf[kMessageMax + 1];
  std::snprintf(buf, sizeof buf, "SQL error %d: %s   ", rc, engine::ErrMsg(db.handle()));
  db.Post(3, buf);
  return Answer(rc);
}
}  // namespace

host::Status WorkDb::BindText(Statement& st, int index, const void* text, size_t length) {
  const int rc = engine::BindText(st.get(), index, static_cast<const char*>(text),
                                  static_cast<int>(length), SQLITE_TRANSIENT);
  return rc == SQLITE_OK ? host::VIEW_OK : TextBindFailed(*this, rc);
}

namespace {
host::Status BindFailed(const WorkDb& db, int index, int rc) {
  char buf[kMessageMax + 1];
  std::snprintf(buf, sizeof buf, "SQL error: Could not bind to index %d", index);
  db.Post(3, buf);
  return Answer(rc);
}
}  // namespace

host::Status WorkDb::BindInt(Statement& st, int index, int32_t value) {
  const int rc = engine::BindInt(st.get(), index, value);
  return rc == SQLITE_OK ? host::VIEW_OK : BindFailed(*this, index, rc);
}

host::Status WorkDb::BindInt64(Statement& st, int index, int64_t value) {
  const int rc = engine::BindInt64(st.get(), index, value);
  return rc == SQLITE_OK ? host::VIEW_OK : BindFailed(*this, index, rc);
}

int WorkDb::BindRowid(Statement& st, int index, int64_t rowid) {
  return engine::BindInt64(st.get(), index, rowid);
}

int WorkDb::Changes() const {
  assert(db_ != nullptr);  // an open connection
  return sqlite3_changes(db_);
}

int64_t WorkDb::LastInsertRowid() const {
  assert(db_ != nullptr);  // an open connection
  return sqlite3_last_insert_rowid(db_);
}

host::Status WorkDb::BindBlob(Statement& st, int index, const void* data, size_t length) {
  const int rc =
      engine::BindBlob(st.get(), index, data, static_cast<int>(length), SQLITE_TRANSIENT);
  return rc == SQLITE_OK ? host::VIEW_OK : BindFailed(*this, index, rc);
}

host::Status WorkDb::BindColumn(Statement& st, int index, const WorkColumn& c, const void* value) {
  switch (c.kind) {
    case ColumnKind::kText: return BindText(st, index, value, c.size);
    case ColumnKind::kInt16: {
      uint16_t v = 0;
      std::memcpy(&v, value, sizeof v);
      return BindInt(st, index, v);  // without sign: -1 is stored as 65535
    }
    case ColumnKind::kInt32: {
      int32_t v = 0;
      std::memcpy(&v, value, sizeof v);
      return BindInt(st, index, v);
    }
    case ColumnKind::kPacked: break;
  }
  return BindBlob(st, index, value, kPackedBytes);
}

host::Status WorkDb::BindColumnInPlace(Statement& st, int index, const WorkColumn& c,
                                       const void* value) {
  int rc = SQLITE_OK;
  switch (c.kind) {
    case ColumnKind::kText:
      rc = engine::BindText(st.get(), index, static_cast<const char*>(value),
                            static_cast<int>(c.size), SQLITE_STATIC);
      return rc == SQLITE_OK ? host::VIEW_OK : TextBindFailed(*this, rc);
    case ColumnKind::kPacked:
      rc = engine::BindBlob(st.get(), index, value, static_cast<int>(kPackedBytes), SQLITE_STATIC);
      return rc == SQLITE_OK ? host::VIEW_OK : BindFailed(*this, index, rc);
    case ColumnKind::kInt16:
    case ColumnKind::kInt32: break;
  }
  return BindColumn(st, index, c, value);
}

// --- column readers ---------------------------------------------------------------------

void ColumnText(sqlite3_stmt* st, int col, void* out, size_t n) {
  auto* dst = static_cast<unsigned char*>(out);
  std::memset(dst, ' ', n);
  const unsigned char* text = sqlite3_column_text(st, col);
  if (text == nullptr) return;
  const size_t stored = static_cast<size_t>(sqlite3_column_bytes(st, col));
  std::memcpy(dst, text, stored < n ? stored : n);
}

int16_t ColumnInt16(sqlite3_stmt* st, int col) {
  const auto low = static_cast<uint16_t>(sqlite3_column_int64(st, col) & 0xFFFF);
  return static_cast<int16_t>(low);
}

int32_t ColumnInt32(sqlite3_stmt* st, int col) { return sqlite3_column_int(st, col); }

int64_t ColumnInt64(sqlite3_stmt* st, int col) { return sqlite3_column_int64(st, col); }

void PackedZero(unsigned char out[kPackedBytes]) {
  std::memset(out, 0, kPackedBytes);
  out[kPackedBytes - 1] = 0x0C;
}

void ColumnPacked(sqlite3_stmt* st, int col, unsigned char out[kPackedBytes]) {
  PackedZero(out);
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_BLOB:
      if (static_cast<size_t>(sqlite3_column_bytes(st, col)) == kPackedBytes)
        std::memcpy(out, sqlite3_column_blob(st, col), kPackedBytes);
      break;
    case SQLITE_INTEGER:
      if (host::decFromScaled(out, kPackedBytes, sqlite3_column_int64(st, col)) != 0)
        PackedZero(out);
      break;
    default: break;
  }
}

void ReadColumn(sqlite3_stmt* st, int col, const WorkColumn& c, void* out) {
  assert(st != nullptr && col >= 0 && col < sqlite3_column_count(st));
  switch (c.kind) {
    case ColumnKind::kText: ColumnText(st, col, out, c.size); return;
    case ColumnKind::kInt16: {
      const int16_t v = ColumnInt16(st, col);
      std::memcpy(out, &v, sizeof v);
      return;
    }
    case ColumnKind::kInt32: {
      const int32_t v = ColumnInt32(st, col);
      std::memcpy(out, &v, sizeof v);
      return;
    }
    case ColumnKind::kPacked: break;
  }
  ColumnPacked(st, col, static_cast<unsigned char*>(out));
}

// --- row buffers ------------------------------------------------------------------------

RowBuffer::RowBuffer(const WorkTable& table) : table_(&table) {
  size_t at = 0;
  for (const WorkColumn& c : table.columns) {
    offsets_.push_back(at);
    at += c.size;
  }
  data_.assign(at, 0);
}

void RowBuffer::Read(sqlite3_stmt* st) {
  // A row of this table: one result column per table column.
  assert(st != nullptr && static_cast<size_t>(sqlite3_column_count(st)) == table_->columns.size());
  for (size_t i = 0; i < table_->columns.size(); ++i)
    ReadColumn(st, static_cast<int>(i), table_->columns[i], at(i));
}

host::Status RowBuffer::BindAll(WorkDb& db, Statement& st) const {
  host::RunningStatus s;
  for (size_t i = 0; i < table_->columns.size(); ++i)
    if (!s.Ok(db.BindColumn(st, static_cast<int>(i + 1), table_->columns[i], at(i)))) return s;
  return s;
}

std::string RowBuffer::Text(size_t column) const {
  const auto* p = reinterpret_cast<const char*>(at(column));
  size_t n = table_->columns[column].size;
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
  return std::string(p, n);
}

std::string RowBuffer::Full(size_t column) const {
  assert(column < table_->columns.size());
  return std::string(reinterpret_cast<const char*>(at(column)), table_->columns[column].size);
}

int32_t RowBuffer::Int(size_t column) const {
  assert(column < table_->columns.size());
  switch (table_->columns[column].kind) {
    case ColumnKind::kInt16: {
      int16_t v = 0;
      std::memcpy(&v, at(column), sizeof v);
      return v;
    }
    case ColumnKind::kInt32: {
      int32_t v = 0;
      std::memcpy(&v, at(column), sizeof v);
      return v;
    }
    case ColumnKind::kText:
    case ColumnKind::kPacked: break;
  }
  return 0;
}

}  // namespace qxgen::work
