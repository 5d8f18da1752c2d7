// Browses: keyset-paged walks in key order, block reads, filter count and
// filter delete, each under a filter text or a filter compiled for the
// table.
#include "host/browse.h"

#include <algorithm>
#include <cstring>

#include "filter_sql.h"
#include "filter_tree.h"
#include "table_internal.h"

namespace host {

namespace {

constexpr int kPageRows = 64;

using Ctx = db::LinkTable;

struct ImageCtx {
  const db::Layout* lay;
  const uint8_t* image;
};

const void* imageField(void* ctx, int32_t id) {
  ImageCtx* c = static_cast<ImageCtx*>(ctx);
  if (id < 1 || static_cast<size_t>(id) > c->lay->fields.size()) return nullptr;
  return c->image + c->lay->fields[id - 1].offset;
}

std::string columnList(const db::Layout& lay, const std::vector<uint16_t>& cols, bool desc) {
  std::string s;
  for (size_t i = 0; i < cols.size(); ++i)
    s += (i ? ", " : "") + db::quoteId(lay.names[cols[i]]) + (desc ? " DESC" : "");
  return s;
}

// The row comparison of a position over the order columns from `lead` on,
// its parameters numbered from `first`.
std::string positionClause(const db::Layout& lay, const db::Browse& b, size_t lead, int first,
                           bool inclusive) {
  std::vector<uint16_t> cols(b.order.begin() + static_cast<std::ptrdiff_t>(lead), b.order.end());
  std::string params;
  for (size_t i = 0; i < cols.size(); ++i)
    params += (i ? ", ?" : "?") + std::to_string(first + static_cast<int>(i));
  const char* op = b.ascending ? (inclusive ? " >= (" : " > (") : (inclusive ? " <= (" : " < (");
  return " AND (" + columnList(lay, cols, false) + ")" + op + params + ")";
}

// Builds and prepares the queries of a browse: the first page, and the
// pages after or from a position (one pair for a position that is a row of
// the browse, one for any other when their comparisons differ).
Status prepareQueries(Ctx& c, size_t pinnedCount) {
  db::Browse& b = c.t->browse;
  const db::Layout& lay = c.t->layout;
  std::vector<uint16_t> pinnedCols(b.order.begin(), b.order.begin() + pinnedCount);
  std::string base = "SELECT " + c.t->columns + " FROM " + lay.sqlTable() + " WHERE ";
  std::string where;
  if (pinnedCount) where += db::equalsClause(lay, pinnedCols, 1) + " AND ";
  where += b.pushDown ? b.whereFilter : "1";
  int first = static_cast<int>(pinnedCount + (b.pushDown ? b.filterParams.size() : 0)) + 1;
  std::string tail =
      " ORDER BY " + columnList(lay, b.order, !b.ascending) + " LIMIT " + std::to_string(kPageRows);
  Status st = 0;
  auto prepare = [&](const std::string& sql, sqlite3_stmt** out) {
    *out = db::tableStatement(c.t, c.l, sql, &st);
    return *out != nullptr;
  };
  if (!prepare(base + where + tail, &b.stFirst)) return st;
  if (!prepare(base + where + positionClause(lay, b, b.pinnedLead, first, false) + tail, &b.stNext))
    return st;
  if (!prepare(base + where + positionClause(lay, b, b.pinnedLead, first, true) + tail, &b.stFrom))
    return st;
  if (b.rowLead == b.pinnedLead) {
    b.stNextRow = b.stNext;
    b.stFromRow = b.stFrom;
    return 0;
  }
  if (!prepare(base + where + positionClause(lay, b, b.rowLead, first, false) + tail, &b.stNextRow))
    return st;
  if (!prepare(base + where + positionClause(lay, b, b.rowLead, first, true) + tail, &b.stFromRow))
    return st;
  return 0;
}

// Scan state kept in the browse: the position the next page starts from.
struct Scan {
  bool have = false;
  bool inclusive = false;
  bool fromRow = false;  // pos is a row of the browse
  std::vector<db::SqlValue> pos;
  // The position of a row that cannot be read (a stored value that does
  // not fit its field), when the page stopped at it; empty otherwise.
  std::vector<db::SqlValue> unreadable;
};

// The current row of `s`, which cannot be read (rowToImage answered `st`):
// when rows precede it in the page, the page ends before it (0; the next
// page starts at it); as the page's first row it fails the page (`st`, the
// link's last error naming it, scan->unreadable its position).
Status unreadableRow(Ctx& c, Scan* scan, sqlite3_stmt* s, Status st) {
  db::Browse& b = c.t->browse;
  const db::Layout& lay = c.t->layout;
  if (b.pageCount > 0) {
    sqlite3_reset(s);
    b.exhausted = false;
    return 0;
  }
  db::storedValueError(c.l, st, s, lay);
  scan->unreadable.resize(b.order.size());
  for (size_t i = 0; i < b.order.size(); ++i)
    db::columnToValue(s, lay.column[b.order[i]], &scan->unreadable[i]);
  sqlite3_reset(s);
  return st;
}

// Reads the next page from `scan` into the browse's page; a row that
// cannot be read ends it (unreadableRow).
Status fillPage(Ctx& c, Scan* scan) {
  db::Browse& b = c.t->browse;
  const db::Layout& lay = c.t->layout;
  sqlite3_stmt* s = !scan->have       ? b.stFirst
                    : scan->fromRow   ? (scan->inclusive ? b.stFromRow : b.stNextRow)
                    : scan->inclusive ? b.stFrom
                                      : b.stNext;
  sqlite3_reset(s);
  db::linkResumeRead(c.l);
  int idx = 1;
  for (const db::SqlValue& v : b.pinned) db::bindValue(s, idx++, v);
  if (b.pushDown)
    for (const db::SqlValue& v : b.filterParams) db::bindValue(s, idx++, v);
  if (scan->have)
    for (size_t i = scan->fromRow ? b.rowLead : b.pinnedLead; i < scan->pos.size(); ++i)
      db::bindValue(s, idx++, scan->pos[i]);
  b.pageCount = 0;
  b.next = 0;
  int rows = 0;
  int rc;
  bool evaluate = b.filter && (!b.pushDown || !b.complete);
  const std::vector<uint16_t>& k0 = lay.keys[0].segments;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    ++rows;
    // The next free row of the page, its storage reused.
    if (b.pageCount == b.page.size()) b.page.emplace_back();
    db::PageRow& r = b.page[b.pageCount];
    r.image.assign(lay.recordLength, ' ');
    Status st = db::rowToImage(s, lay, r.image.data(), r.image.size());
    if (st != 0) return unreadableRow(c, scan, s, st);
    r.order.resize(b.order.size());
    for (size_t i = 0; i < b.order.size(); ++i)
      db::columnToValue(s, lay.column[b.order[i]], &r.order[i]);
    scan->pos = r.order;
    scan->have = true;
    scan->inclusive = false;
    scan->fromRow = true;
    if (evaluate) {
      ImageCtx ic{&lay, reinterpret_cast<const uint8_t*>(r.image.data())};
      if (filterEvaluate(b.filter, imageField, &ic) != 0) continue;
    }
    r.key0.resize(k0.size());
    for (size_t i = 0; i < k0.size(); ++i) db::columnToValue(s, lay.column[k0[i]], &r.key0[i]);
    ++b.pageCount;
  }
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return db::linkEngineError(c.l, rc, "browse");
  b.exhausted = rows < kPageRows;
  return 0;
}

// Reads the browse's next page through `scan` (its storage reused): after
// the last record delivered, or where the page before it stopped. A
// failure leaves no page; with `pass` a record that cannot be read counts
// as delivered, so that the next page starts after it.
Status nextPage(Ctx& c, Scan* scan, bool pass) {
  db::Browse& b = c.t->browse;
  if (!b.pageValid) {
    b.scanHave = b.havePos;
    b.scanInclusive = b.inclusive;
    b.scanPos = b.pos;
    b.scanFromRow = b.posFromRow;
  }
  scan->have = b.scanHave;
  scan->inclusive = b.scanInclusive;
  scan->fromRow = b.scanFromRow;
  scan->pos.swap(b.scanPos);  // the position's storage goes along and comes back
  scan->unreadable.clear();
  const Status st = fillPage(c, scan);
  b.scanHave = scan->have;
  b.scanInclusive = scan->inclusive;
  b.scanFromRow = scan->fromRow;
  b.scanPos.swap(scan->pos);
  b.pageValid = st == 0;
  if (st == 0) return 0;
  b.pageCount = 0;
  if (pass && !scan->unreadable.empty()) {
    b.pos.swap(scan->unreadable);
    b.havePos = true;
    b.inclusive = false;
    b.posFromRow = true;
  }
  return st;
}

// Delivers the next record of the browse into rec. A record that cannot
// be read fails the call; with `pass` the browse is then past it (the next
// call goes on with the record after it), else the next call meets it
// again.
Status nextRecord(Ctx& c, void* rec, size_t size, bool pass = true) {
  db::Browse& b = c.t->browse;
  if (!b.active) {
    db::linkSetError(c.l, DB_NO_CURRENT, "fetch without a browse");
    return DB_NO_CURRENT;
  }
  if (b.stFirst == nullptr) {
    // Prepared on the first fetch, so that a read (which positions a
    // browse) costs no statement lookups.
    Status st = prepareQueries(c, b.pinned.size());
    if (st != 0) return st;
  }
  Scan scan;
  for (;;) {
    if (b.generation != c.l->generation) {
      // Something changed through the link: read again after the last
      // record delivered (or from the start position).
      b.pageCount = 0;
      b.next = 0;
      b.exhausted = false;
      b.generation = c.l->generation;
      b.pageValid = false;
    }
    if (b.next < b.pageCount) {
      db::PageRow& r = b.page[b.next++];
      memcpy(rec, r.image.data(), size);
      b.pos = r.order;
      b.havePos = true;
      b.inclusive = false;
      b.posFromRow = true;
      c.t->current = r.key0;
      c.t->hasCurrent = true;
      return 0;
    }
    if (b.pageValid && b.exhausted) return DB_END_OF_TABLE;
    if (Status st = nextPage(c, &scan, pass)) return st;
  }
}

// True when every condition of `f` names a field of the table as that
// field is (the filter was compiled for this table).
bool fitsTable(const db::Layout& lay, const db::FilterNode& n) {
  if (n.kind == db::FilterNode::Cmp || n.kind == db::FilterNode::Like) {
    const FilterField& ff = n.field;
    if (ff.id < 1 || static_cast<size_t>(ff.id) > lay.fields.size() || !ff.stored) return false;
    const FieldEntry& e = lay.fields[ff.id - 1];
    if (ff.type != e.type || ff.size != e.wLength || ff.decimals != e.decimals) return false;
    if (n.kind == db::FilterNode::Cmp) return n.value.size() == ff.size;
    return ff.type == kTypeText;
  }
  for (const auto& k : n.kids)
    if (!fitsTable(lay, *k)) return false;
  return true;
}

// 0 when `f` may be used on the table; HOST_BAD_ARGUMENT (the link's last
// error set) when it was compiled for other fields.
Status checkCompiled(Ctx& c, const Filter* f) {
  if (filterIsEmpty(f) || fitsTable(c.t->layout, *f->root)) return 0;
  db::linkSetError(c.l, HOST_BAD_ARGUMENT, "filter was not compiled for table " + c.t->layout.name);
  return HOST_BAD_ARGUMENT;
}

// The checks of a browse's key, prefix and record size, made before its
// filter is looked at.
Status checkStart(Ctx& c, uint16_t key, const void* rec, size_t size, int prefix) {
  const db::Layout& lay = c.t->layout;
  if (key >= lay.keys.size()) return HOST_BAD_ARGUMENT;
  if (prefix < 0 || static_cast<size_t>(prefix) > lay.keys[key].segments.size())
    return HOST_BAD_ARGUMENT;
  if (rec != nullptr) {
    if (Status s = db::checkSize(c.t, c.l, size)) return s;
  }
  return 0;
}

// Sets up a browse under the compiled filter `f` (nullptr for none). The
// browse keeps `f` when it has to evaluate it on records: it takes it from
// *own when the caller hands it over (own->get() == f), else a copy. `rec`
// may be nullptr when nothing is pinned or started from the record.
Status startBrowse(Ctx& c, uint16_t key, const void* rec, size_t size, int prefix, uint16_t options,
                   const Filter* f, FilterHolder* own) {
  const db::Layout& lay = c.t->layout;
  if (Status s = checkStart(c, key, rec, size, prefix)) return s;
  if (filterIsEmpty(f)) f = nullptr;
  db::browseReset(c.t);
  db::Browse& b = c.t->browse;
  b.key = key;
  b.ascending = !(options & kBrowseDescending);
  b.pushDown = !(options & kBrowseNoPushDown);
  lay.orderColumnsInto(key, &b.order);
  b.complete = true;
  if (b.pushDown && f) {
    std::vector<db::SqlValue> params;
    // Filter parameters are numbered after the pinned values.
    params.resize(static_cast<size_t>(prefix));
    Status st = db::filterToSql(
        f, [&](int32_t id) { return lay.sqlColumn(static_cast<size_t>(id - 1)); }, &b.whereFilter,
        &params, &b.complete, prefix > 0 ? db::kPinnedHeld : 0);
    if (st != 0) {
      db::browseReset(c.t);
      db::linkSetError(c.l, st, "filter constant cannot be stored");
      return st;
    }
    b.filterParams.assign(params.begin() + prefix, params.end());
  } else {
    b.whereFilter.assign(1, '1');  // (not = "1": GCC 12 -O3 false -Wrestrict)
  }
  if (f && (!b.pushDown || !b.complete)) {
    // Records are tested against the filter itself.
    b.filter = own != nullptr && own->get() == f ? own->release() : filterCopy(f);
    if (b.filter == nullptr) {
      db::browseReset(c.t);
      db::linkSetError(c.l, VIEW_NO_FILTER_MEMORY, "no memory for the browse filter");
      return VIEW_NO_FILTER_MEMORY;
    }
  }
  if (prefix > 0 || (options & kBrowseFromRecord)) {
    if (rec == nullptr) {
      db::browseReset(c.t);
      return HOST_BAD_ARGUMENT;
    }
    std::vector<db::SqlValue> vals;
    Status st = db::imageValues(lay, b.order, rec, &vals);
    if (st != 0) {
      db::browseReset(c.t);
      db::linkSetError(c.l, st, "key value cannot be stored");
      return st;
    }
    b.pinned.assign(vals.begin(), vals.begin() + prefix);
    if (options & kBrowseFromRecord) {
      b.pos = vals;
      b.havePos = true;
      b.inclusive = true;
    }
  }
  // A position keeps at least its last order column to compare.
  const size_t most = b.order.empty() ? 0 : b.order.size() - 1;
  b.pinnedLead = std::min(static_cast<size_t>(prefix), most);
  b.rowLead = b.pinnedLead;
  if (f && b.pushDown && b.complete) {
    std::vector<int32_t> ids;
    for (uint16_t col : b.order) ids.push_back(static_cast<int32_t>(col) + 1);
    const int fixed = filterKeyPrefix(f, ids.data(), static_cast<int>(ids.size()));
    b.rowLead = std::max(b.rowLead, std::min(static_cast<size_t>(fixed), most));
  }
  b.active = true;
  b.generation = c.l->generation;
  return 0;
}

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
    ImageCtx ic{&lay, reinterpret_cast<const uint8_t*>(image.data())};
    if (filterEvaluate(f, imageField, &ic) == 0) each(s);
  }
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return db::linkEngineError(c.l, rc, what);
  return 0;
}

// Compiles the text of a count, delete or browse for the table (nullptr
// or "" gives no filter).
Status compileText(Ctx& c, const char* filter, FilterHolder* out) {
  if (filter == nullptr || filter[0] == '\0') return 0;
  return db::compileTableFilter(c.t, c.l, filter, out->out(), nullptr);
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

namespace db {

void browseReset(Table* t) {
  Browse& b = t->browse;
  b.clearFilter();
  // Every read starts a browse after its record: the rows of a page, the
  // order columns and the positions keep their storage for the next one.
  // A position's values count only with its flag (havePos, scanHave).
  std::vector<PageRow> page = std::move(b.page);
  std::vector<uint16_t> order = std::move(b.order);
  std::vector<SqlValue> pos = std::move(b.pos), scanPos = std::move(b.scanPos);
  b = Browse{};
  b.page = std::move(page);
  order.clear();
  b.order = std::move(order);
  b.pos = std::move(pos);
  b.scanPos = std::move(scanPos);
}

void browseAfter(Table* t, Link* l, uint16_t key, bool ascending,
                 const std::vector<SqlValue>& pos) {
  Ctx c{l, t};
  if (startBrowse(c, key, nullptr, 0, 0, ascending ? 0 : kBrowseDescending, nullptr, nullptr) != 0)
    return;
  t->browse.pos = pos;
  t->browse.havePos = true;
  t->browse.inclusive = false;
}

}  // namespace db

Status tblBrowse(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size, int prefix,
                 uint16_t options, const char* filter) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, size)) return s;
  if (Status s = checkStart(c, key, rec, size, prefix)) return s;
  FilterHolder f;
  if (Status s = compileText(c, filter, &f)) return s;
  Status st = startBrowse(c, key, rec, size, prefix, options, f.get(), &f);
  if (st != 0) return st;
  return nextRecord(c, rec, size);
}

Status tblBrowseCompiled(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size,
                         int prefix, uint16_t options, const Filter* filter) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, size)) return s;
  if (Status s = checkCompiled(c, filter)) return s;
  Status st = startBrowse(c, key, rec, size, prefix, options, filter, nullptr);
  if (st != 0) return st;
  return nextRecord(c, rec, size);
}

Status tblChangeMark(LinkId link, TableHandle h, ChangeMark* out) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  static const std::string kVersion = "PRAGMA data_version";  // looked up without a copy
  Status st = 0;
  sqlite3_stmt* s = db::tableStatement(c.t, c.l, kVersion, &st);
  if (s == nullptr) return st;
  db::linkResumeRead(c.l);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) {
    sqlite3_reset(s);
    return db::linkEngineError(c.l, rc, "data version");
  }
  out->others = sqlite3_column_int64(s, 0);
  sqlite3_reset(s);
  out->link = c.l->generation;
  return 0;
}

Status tblFetch(LinkId link, TableHandle h, void* rec, size_t size) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, size)) return s;
  return nextRecord(c, rec, size);
}

Status tblSelectBlock(LinkId link, TableHandle h, const char* filter, uint16_t key,
                      bool ascending) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = checkStart(c, key, nullptr, 0, 0)) return s;
  FilterHolder f;
  if (Status s = compileText(c, filter, &f)) return s;
  return startBrowse(c, key, nullptr, 0, 0, ascending ? 0 : kBrowseDescending, f.get(), &f);
}

Status tblSelectBlockCompiled(LinkId link, TableHandle h, const Filter* filter, uint16_t key,
                              bool ascending) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = checkCompiled(c, filter)) return s;
  return startBrowse(c, key, nullptr, 0, 0, ascending ? 0 : kBrowseDescending, filter, nullptr);
}

Status tblSelectBlockPinned(LinkId link, TableHandle h, const Filter* filter, uint16_t key,
                            bool ascending, const void* rec, size_t size, int prefix) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = checkStart(c, key, rec, size, prefix)) return s;
  if (Status s = checkCompiled(c, filter)) return s;
  return startBrowse(c, key, rec, size, prefix, ascending ? 0 : kBrowseDescending, filter, nullptr);
}

Status tblReadBlock(LinkId link, TableHandle h, void* buffer, uint16_t capacity, size_t recSize,
                    uint16_t* count) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (count) *count = 0;
  if (buffer == nullptr || count == nullptr || capacity == 0) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, recSize)) return s;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint16_t n = 0;
  Status st = 0;
  while (n < capacity) {
    // A record that cannot be read ends a block that holds records before
    // it; the next block begins with its failure.
    st = nextRecord(c, out + static_cast<size_t>(n) * recSize, recSize, n == 0);
    if (st != 0) break;
    ++n;
  }
  *count = n;
  if (st != 0 && n > 0 && !c.l->storedFault.table.empty()) return 0;
  return st;
}

Status tblFilterCount(LinkId link, TableHandle h, const char* filter, uint32_t* count) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (count == nullptr) return HOST_BAD_ARGUMENT;
  *count = 0;
  FilterHolder f;
  if (Status s = compileText(c, filter, &f)) return s;
  return countRecords(c, f.get(), count);
}

Status tblFilterCountCompiled(LinkId link, TableHandle h, const Filter* filter, uint32_t* count) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (count == nullptr) return HOST_BAD_ARGUMENT;
  *count = 0;
  if (Status s = checkCompiled(c, filter)) return s;
  return countRecords(c, filter, count);
}

Status tblFilterDelete(LinkId link, TableHandle h, const char* filter) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = db::linkWriteCheck(c.l)) return s;
  FilterHolder f;
  if (Status s = compileText(c, filter, &f)) return s;
  return deleteRecords(c, f.get());
}

Status tblFilterDeleteCompiled(LinkId link, TableHandle h, const Filter* filter) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = db::linkWriteCheck(c.l)) return s;
  if (Status s = checkCompiled(c, filter)) return s;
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
