// Browses: keyset-paged walks in key order and block reads, each under a
// filter text or a filter compiled for the table. A browse is set up by
// browse_start.cc (browse_internal.h); the first fetch prepares its page
// queries and each page is read after the last record delivered.
//
// Map: the page queries | reading a page | the next record | the calls.
#include "host/browse.h"

#include <cstring>

#include "browse_internal.h"

namespace host {

namespace {

constexpr int kPageRows = 64;

using Ctx = db::LinkTable;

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
      db::ImageFields ic{&lay, reinterpret_cast<const uint8_t*>(r.image.data())};
      if (filterEvaluate(b.filter, db::imageField, &ic) != 0) continue;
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

}  // namespace

Status tblBrowse(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size, int prefix,
                 uint16_t options, const char* filter) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, size)) return s;
  if (Status s = db::checkBrowseStart(c, key, rec, size, prefix)) return s;
  FilterHolder f;
  if (Status s = db::compileFilterText(c, filter, &f)) return s;
  Status st = db::browseStart(c, key, rec, size, prefix, options, f.get(), &f);
  if (st != 0) return st;
  return nextRecord(c, rec, size);
}

Status tblBrowseCompiled(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size,
                         int prefix, uint16_t options, const Filter* filter) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, size)) return s;
  if (Status s = db::checkCompiledFilter(c, filter)) return s;
  Status st = db::browseStart(c, key, rec, size, prefix, options, filter, nullptr);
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
  if (Status s = db::checkBrowseStart(c, key, nullptr, 0, 0)) return s;
  FilterHolder f;
  if (Status s = db::compileFilterText(c, filter, &f)) return s;
  return db::browseStart(c, key, nullptr, 0, 0, ascending ? 0 : kBrowseDescending, f.get(), &f);
}

Status tblSelectBlockCompiled(LinkId link, TableHandle h, const Filter* filter, uint16_t key,
                              bool ascending) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = db::checkCompiledFilter(c, filter)) return s;
  return db::browseStart(c, key, nullptr, 0, 0, ascending ? 0 : kBrowseDescending, filter, nullptr);
}

Status tblSelectBlockPinned(LinkId link, TableHandle h, const Filter* filter, uint16_t key,
                            bool ascending, const void* rec, size_t size, int prefix) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkBrowseStart(c, key, rec, size, prefix)) return s;
  if (Status s = db::checkCompiledFilter(c, filter)) return s;
  return db::browseStart(c, key, rec, size, prefix, ascending ? 0 : kBrowseDescending, filter,
                         nullptr);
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

}  // namespace host
