// The table handle record shared by the table, record and browse files.
#ifndef HOST_DB_TABLE_INTERNAL_H
#define HOST_DB_TABLE_INTERNAL_H

#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codec.h"
#include "host/filter.h"
#include "host/table.h"
#include "layout.h"
#include "link_internal.h"

namespace host::db {

// One row read ahead by a browse.
struct PageRow {
  std::string image;            // stored record length
  std::vector<SqlValue> order;  // the order columns' values (keyset position)
  std::vector<SqlValue> key0;   // key-0 values (becomes current)
};

struct Browse {
  bool active = false;
  uint16_t key = 0;
  bool ascending = true;
  std::vector<uint16_t> order;   // order columns (field indexes)
  std::vector<SqlValue> pinned;  // values of the pinned leading segments
  Filter* filter = nullptr;      // owned
  bool pushDown = true;
  std::string whereFilter;  // pushed-down filter text with ?NNN params
  std::vector<SqlValue> filterParams;
  bool complete = true;    // the SQL filter is the whole filter
  bool havePos = false;    // a position to continue from
  bool inclusive = false;  // position itself included (start from record)
  std::vector<SqlValue> pos;
  // The rows read ahead: the first pageCount are the page; the vector keeps
  // the rows after them (and every row's storage) for the next page, so
  // that reading a page allocates nothing once the rows have their sizes.
  std::vector<PageRow> page;
  size_t pageCount = 0;
  size_t next = 0;
  bool exhausted = false;  // the last query returned less than a page
  uint64_t generation = 0;
  bool pageValid = false;  // page and scan position belong to the current generation
  bool scanHave = false;   // where the next page starts
  bool scanInclusive = false;
  std::vector<SqlValue> scanPos;
  // Leading order columns every row of the browse has the same value in:
  // `pinnedLead` those pinned by the caller, `rowLead` also those an
  // equality of the pushed-down filter fixes. A position taken from a row
  // of the browse agrees with them, so its comparison starts after them and
  // SQLite can seek the index instead of reading from the first fixed row.
  size_t pinnedLead = 0;
  size_t rowLead = 0;
  bool posFromRow = false;  // pos is a row of this browse
  bool scanFromRow = false;
  sqlite3_stmt* stFirst = nullptr;    // query without a position (cached, not owned)
  sqlite3_stmt* stNext = nullptr;     // query after a position not from a row
  sqlite3_stmt* stFrom = nullptr;     // query from a position inclusive, not from a row
  sqlite3_stmt* stNextRow = nullptr;  // query after a row of the browse
  sqlite3_stmt* stFromRow = nullptr;  // query from a row of the browse inclusive

  void clearFilter() {
    filterFree(filter);
    filter = nullptr;
  }
};

struct Table {
  TableHandle id = 0;
  LinkId link = 0;
  Layout layout;
  size_t minSize = 0;  // the record length the handle was opened with
  bool hasCurrent = false;
  std::vector<SqlValue> current;          // key-0 values of the current record
  std::string columns;                    // "A","B",... all columns in field order
  std::vector<sqlite3_stmt*> readStmt;    // per key
  std::vector<sqlite3_stmt*> existsStmt;  // per key
  std::vector<std::pair<size_t, sqlite3_stmt*>> insertStmt;  // per image size
  std::vector<std::pair<size_t, sqlite3_stmt*>> updateStmt;  // per image size
  sqlite3_stmt* deleteStmt = nullptr;
  std::map<std::string, sqlite3_stmt*> cache;  // other statements by text
  Browse browse;
  // The fields within an image of each size written so far (insert, update).
  std::vector<std::pair<size_t, std::vector<uint16_t>>> coveredBySize;
  std::string scratch;  // a record image being read or stamped (reused)
  std::string rest;     // a compact table's encoded column being written (reused)
  // The order columns and their values of the record a read positioned
  // the browse at (reused from read to read).
  std::vector<uint16_t> readOrder;
  std::vector<SqlValue> readPos;

  ~Table();
};

// The open handle `h` of link `link`, or nullptr.
Table* tableFind(LinkId link, TableHandle h);

// A link and one of its open tables, found by their handles.
struct LinkTable {
  Link* l = nullptr;
  Table* t = nullptr;
};
// 0 with *out filled; HOST_BAD_HANDLE when the link or the table handle is
// unknown.
inline Status findLinkTable(LinkId link, TableHandle h, LinkTable* out) {
  out->l = linkFind(link);
  if (out->l == nullptr) return HOST_BAD_HANDLE;
  out->t = tableFind(link, h);
  if (out->t == nullptr) return HOST_BAD_HANDLE;
  return 0;
}

// A statement for `sql`, prepared once per handle and kept; reset and with
// its bindings cleared. nullptr on failure (the link's last error set, *st
// the status).
sqlite3_stmt* tableStatement(Table* t, Link* l, const std::string& sql, Status* st);

// Reads columns 0.. of the current row of `st` into `image` (fields that
// lie within `size` only). 0 or the conversion failure.
Status rowToImage(sqlite3_stmt* st, const Layout& layout, void* image, size_t size);

// Records `st`, the failure of rowToImage on the current row of `row`, as
// the link's last error ("stored value does not fit its field in table
// T") with the stored value behind it (lnkStoredValueFault): the row's
// key, the first SQL column that does not convert and its value. Answers
// `st`.
Status storedValueError(Link* l, Status st, sqlite3_stmt* row, const Layout& layout);

// DB_BAD_RECORD (recorded on the link) unless minSize <= size <= reclen.
Status checkSize(Table* t, Link* l, size_t size);

// The WHERE text "c1 = ?N AND c2 = ?N+1 ..." for the fields `cols`,
// numbering parameters from `first`.
std::string equalsClause(const Layout& layout, const std::vector<uint16_t>& cols, int first);

// The values of fields `cols` in `image`.
Status imageValues(const Layout& layout, const std::vector<uint16_t>& cols, const void* image,
                   std::vector<SqlValue>* out);

// Compiles a filter text against the table's fields.
Status compileTableFilter(Table* t, Link* l, const char* text, Filter** out, FilterError* err);

// Carries a filter compiled against another field list over to the
// table's fields by name (filterBind); errors as compileTableFilter.
Status bindTableFilter(Table* t, Link* l, const Filter* f, FilterNameFn name, void* ctx,
                       Filter** out, FilterError* err);

// Forgets the handle's browse (keeps the statement cache, and the storage
// of its rows and positions for the next browse).
void browseReset(Table* t);

// Starts an unfiltered browse of key `key` that continues after position
// `pos` (the order columns' values of the record just read).
void browseAfter(Table* t, Link* l, uint16_t key, bool ascending, const std::vector<SqlValue>& pos);

}  // namespace host::db

#endif  // HOST_DB_TABLE_INTERNAL_H
