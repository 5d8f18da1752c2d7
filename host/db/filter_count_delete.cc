// Counting and deleting the records of a table that match a filter (a
// text or a filter compiled for the table), and compiling and binding
// filters for a table (host/browse.h).
//
// Map: the WHERE text and the test on each record | count | delete | the
// calls.
#include "browse_internal.h"
#include "filter_sql.h"
#include "host/browse.h"

namespace host {

namespace {

using Ctx = db::LinkTable;

// The WHERE text of a count or delete under the compiled filter `f`;
// *complete false when it only narrows the rows (a condition on a field of
// a compact table's encoded column, or nested deeper than the engine
// parses), which must then be tested on each record. `held`: as for
// db::filterToSql.
Status filterWhere(Ctx& c, const Filter* f, std::string* where, std::vector<db::SqlValue>* params,
                   bool* complete, int held = 0) {
  const db::Layout& lay = c.t->layout;
  Status st = db::filterToSql(
      f, [&](int32_t id) { return lay.sqlColumn(static_cast<size_t>(id - 1)); }, where, params,
      complete, held);
  if (st != 0) db::linkSetError(c.l, st, "filter constant cannot be stored");
  return st;
}

// Walks the rows that `where` selects and calls `each(row)` for those whose
// record matches `f`. 0 or the failure (the link's error set).
template <typename Each>
Status eachMatching(Ctx& c, const Filter* f, const std::string& where,
                    const std::vector<db::SqlValue>& params, const char* what, Each each) {
  const db::Layout& lay = c.t->layout;
  Status st = 0;
  sqlite3_stmt* s = db::tableStatement(
      c.t, c.l, "SELECT " + c.t->columns + " FROM " + lay.sqlTable() + " WHERE " + where, &st);
  if (s == nullptr) return st;
  for (size_t i = 0; i < params.size(); ++i) db::bindValue(s, static_cast<int>(i + 1), params[i]);
  std::string image(lay.recordLength, ' ');
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    st = db::rowToImage(s, lay, image.data(), image.size());
    if (st != 0) {
      db::storedValueError(c.l, st, s, lay);
      sqlite3_reset(s);
      return st;
    }
    db::ImageFields ic{&lay, reinterpret_cast<const uint8_t*>(image.data())};
    if (filterEvaluate(f, db::imageField, &ic) == 0) each(s);
  }
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return db::linkEngineError(c.l, rc, what);
  return 0;
}

// Counts the records that match `f`.
Status countRecords(Ctx& c, const Filter* f, uint32_t* count) {
  std::string where;
  std::vector<db::SqlValue> params;
  bool complete = true;
  if (Status s = filterWhere(c, f, &where, &params, &complete)) return s;
  db::linkResumeRead(c.l);
  // A WHERE text that only narrows the rows (a condition on a compact
  // table's encoded column, or nested deeper than the engine parses) is
  // followed by the test on each record; a complete one counts in SQL.
  if (!complete) {
    uint32_t n = 0;
    Status st = eachMatching(c, f, where, params, "filter count", [&](sqlite3_stmt*) { ++n; });
    if (st == 0) *count = n;
    return st;
  }
  Status st = 0;
  sqlite3_stmt* s = db::tableStatement(
      c.t, c.l, "SELECT count(*) FROM " + c.t->layout.sqlTable() + " WHERE " + where, &st);
  if (s == nullptr) return st;
  for (size_t i = 0; i < params.size(); ++i) db::bindValue(s, static_cast<int>(i + 1), params[i]);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) *count = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
  sqlite3_reset(s);
  if (rc != SQLITE_ROW) return db::linkEngineError(c.l, rc, "filter count");
  return 0;
}

// Deletes the records that match `f` where the SQL text `where` only
// narrows them: their keys are gathered first, then the records deleted by
// key inside one savepoint, so the delete is all or nothing as one
// statement is.
Status deleteTested(Ctx& c, const Filter* f, const std::string& where,
                    const std::vector<db::SqlValue>& params) {
  const db::Layout& lay = c.t->layout;
  const std::vector<uint16_t>& k0 = lay.keys[0].segments;
  std::vector<std::vector<db::SqlValue>> keys;
  Status st = eachMatching(c, f, where, params, "filter delete", [&](sqlite3_stmt* row) {
    std::vector<db::SqlValue> key(k0.size());
    for (size_t i = 0; i < k0.size(); ++i) db::columnToValue(row, lay.column[k0[i]], &key[i]);
    keys.push_back(std::move(key));
  });
  if (st != 0) return st;
  if (keys.empty()) {
    c.t->hasCurrent = false;
    return 0;
  }
  sqlite3_stmt* del = db::tableStatement(
      c.t, c.l, "DELETE FROM " + lay.sqlTable() + " WHERE " + db::equalsClause(lay, k0, 1), &st);
  if (del == nullptr) return st;
  int rc = sqlite3_exec(c.l->db, "SAVEPOINT klv_delete", nullptr, nullptr, nullptr);
  for (size_t n = 0; rc == SQLITE_OK && n < keys.size(); ++n) {
    sqlite3_reset(del);
    for (size_t i = 0; i < keys[n].size(); ++i)
      db::bindValue(del, static_cast<int>(i + 1), keys[n][i]);
    rc = sqlite3_step(del);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_reset(del);
  sqlite3_clear_bindings(del);
  if (rc == SQLITE_OK) rc = sqlite3_exec(c.l->db, "RELEASE klv_delete", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    st = db::linkEngineError(c.l, rc, "filter delete");
    sqlite3_exec(c.l->db, "ROLLBACK TO klv_delete; RELEASE klv_delete", nullptr, nullptr, nullptr);
    if (st != DB_LOCKED) db::linkWriteFailed(c.l);
    return st;
  }
  c.t->hasCurrent = false;
  db::linkChanged(c.l);
  return 0;
}

// Deletes the records that match `f` in one statement.
Status deleteRecords(Ctx& c, const Filter* f) {
  std::string where;
  std::vector<db::SqlValue> params;
  bool complete = true;
  if (Status s = filterWhere(c, f, &where, &params, &complete, db::kDeleteHeld)) return s;
  if (!complete) return deleteTested(c, f, where, params);
  Status st = 0;
  sqlite3_stmt* s = db::tableStatement(
      c.t, c.l, "DELETE FROM " + c.t->layout.sqlTable() + " WHERE " + where, &st);
  if (s == nullptr) return st;
  for (size_t i = 0; i < params.size(); ++i) db::bindValue(s, static_cast<int>(i + 1), params[i]);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) {
    st = db::linkEngineError(c.l, rc, "filter delete");
    if (st != DB_LOCKED) db::linkWriteFailed(c.l);
    return st;
  }
  c.t->hasCurrent = false;
  db::linkChanged(c.l);
  return 0;
}

}  // namespace

Status tblFilterCount(LinkId link, TableHandle h, const char* filter, uint32_t* count) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (count == nullptr) return HOST_BAD_ARGUMENT;
  *count = 0;
  FilterHolder f;
  if (Status s = db::compileFilterText(c, filter, &f)) return s;
  return countRecords(c, f.get(), count);
}

Status tblFilterCountCompiled(LinkId link, TableHandle h, const Filter* filter, uint32_t* count) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (count == nullptr) return HOST_BAD_ARGUMENT;
  *count = 0;
  if (Status s = db::checkCompiledFilter(c, filter)) return s;
  return countRecords(c, filter, count);
}

Status tblFilterDelete(LinkId link, TableHandle h, const char* filter) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = db::linkWriteCheck(c.l)) return s;
  FilterHolder f;
  if (Status s = db::compileFilterText(c, filter, &f)) return s;
  return deleteRecords(c, f.get());
}

Status tblFilterDeleteCompiled(LinkId link, TableHandle h, const Filter* filter) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = db::linkWriteCheck(c.l)) return s;
  if (Status s = db::checkCompiledFilter(c, filter)) return s;
  return deleteRecords(c, filter);
}

Status tblCompileFilter(LinkId link, TableHandle h, const char* filter, Filter** out,
                        FilterError* err) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  return db::compileTableFilter(c.t, c.l, filter, out, err);
}

Status tblBindFilter(LinkId link, TableHandle h, const Filter* f, FilterNameFn name, void* ctx,
                     Filter** out, FilterError* err) {
  Ctx c;
  if (out != nullptr) *out = nullptr;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  return db::bindTableFilter(c.t, c.l, f, name, ctx, out, err);
}

}  // namespace host
