// Plain SQLite files written with prepared statements.
#include "raw_sink.h"

#include "host/tables/as_tables.h"
#include "host/tables/host_tables.h"

namespace host::samples {

// Keeps the step that failed together with SQLite's message for the handle, and returns DB_ERROR
// so every caller can end with `return fail(...)`. error() hands the text out, and ledger_bench
// adds it to its failure reason.
Status RawSink::fail(const std::string& what) {
  error_ = what + ": " + (db_ ? sqlite3_errmsg(db_) : "no database");
  return DB_ERROR;
}

Status RawSink::open(const std::string& org) {
  abandon();
  std::string file = dir_ + "/" + (org.empty() ? std::string("system") : org) + ".db";
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) return fail("open " + file);
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  const auto& list = org.empty() ? tables::systemTables() : tables::companyTables();
  for (const tables::TableLayout* t : list) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + t->name() + " (";
    for (int i = 0; i < t->fieldCount(); ++i) {
      // Text fields become TEXT columns and every other field type becomes INTEGER, matching how
      // put() binds isText values and integer values.
      sql += t->names()[i] + (t->fields()[i].type == kTypeText ? " TEXT, " : " INTEGER, ");
    }
    sql += "PRIMARY KEY (";
    // The primary key is the first keyFields() fields in field order; with two key fields A and B
    // the statement ends "PRIMARY KEY (A,B))".
    for (int i = 0; i < t->keyFields(); ++i) sql += (i ? "," : "") + t->names()[i];
    sql += "))";
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      return fail("create " + t->name());
    }
  }
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
  return 0;
}

// The INSERT is prepared once per layout, keyed by the layout's address. operator[] creates a null
// entry on first sight, so a failed prepare leaves it null and the next put for that table
// prepares again. Values are bound by position, first value to ?1.
Status RawSink::put(const Row& row) {
  const tables::TableLayout* t = &row.table();
  sqlite3_stmt*& st = inserts_[t];
  if (st == nullptr) {
    std::string sql = "INSERT INTO " + t->name() + " VALUES (";
    for (int i = 0; i < t->fieldCount(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      return fail("prepare " + t->name());
    }
  }
  const auto& v = row.values();
  for (size_t i = 0; i < v.size(); ++i) {
    int idx = static_cast<int>(i) + 1;
    if (v[i].isText) {
      // SQLITE_STATIC is enough here because the row's strings live until sqlite3_step below, and
      // the step runs before put returns.
      sqlite3_bind_text(st, idx, v[i].s.data(), static_cast<int>(v[i].s.size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_int64(st, idx, v[i].i);
    }
  }
  int rc = sqlite3_step(st);
  // The reset comes right after the step, so the statement is ready for the next row whatever the
  // outcome; rc keeps the step's result.
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? 0 : fail("insert into " + t->name());
}

// The statements are finalized before COMMIT. fail() reads the message while db_ is still open,
// and the database is closed even when the commit fails.
Status RawSink::close() {
  for (auto& [t, st] : inserts_) sqlite3_finalize(st);
  inserts_.clear();
  Status s =
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : fail("commit");
  sqlite3_close(db_);
  db_ = nullptr;
  return s;
}

// The destructor also calls this. Once it has run, db_ is null and the map is empty, so a second
// call does nothing.
void RawSink::abandon() {
  for (auto& [t, st] : inserts_) sqlite3_finalize(st);
  inserts_.clear();
  if (db_) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  db_ = nullptr;
}

}  // namespace host::samples
