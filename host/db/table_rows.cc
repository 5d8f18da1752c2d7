// The helpers of a table handle that record.cc, keyset_browse.cc and the
// filter calls share (table_internal.h): the statement cache, a row read
// into a record image, the size check of an image, key clauses and values,
// and filters compiled against the table's fields.
#include <strings.h>

#include <cstring>

#include "compact.h"
#include "table_internal.h"

namespace host::db {

// Statements are cached by their exact SQL text and finalized by ~Table. A cached hit is reset and
// its bindings cleared, so every caller binds afresh. On a failed prepare nothing is cached, so
// the next call with the same text tries again.
sqlite3_stmt* tableStatement(Table* t, Link* l, const std::string& sql, Status* st) {
  auto it = t->cache.find(sql);
  if (it != t->cache.end()) {
    // Resetting here restarts a statement an earlier caller left stepping partway.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v3(l->db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) {
    *st = linkEngineError(l, rc, "prepare");
    return nullptr;
  }
  t->cache[sql] = s;
  return s;
}

// Result column c holds the field sqlFields[c]. A field is written only when it lies wholly within
// `size`. For example, with size 12 a field at offset 10 of 4 bytes is skipped, because 14 > 12.
Status rowToImage(sqlite3_stmt* st, const Layout& layout, void* image, size_t size) {
  uint8_t* img = static_cast<uint8_t*>(image);
  for (size_t c = 0; c < layout.sqlFields.size(); ++c) {
    const FieldEntry& f = layout.fields[layout.sqlFields[c]];
    if (static_cast<size_t>(f.offset) + f.wLength > size) continue;
    Status s = columnToField(st, static_cast<int>(c), f, img + f.offset);
    if (s != 0) return s;
  }
  // A negative restColumn means there is no encoded column. Otherwise that column is decoded into
  // the same image, under the same size limit.
  if (layout.restColumn < 0) return 0;
  const int rc = layout.restColumn;
  // A NULL encoded column is passed as nullptr, with a byte count of 0.
  const char* text = sqlite3_column_type(st, rc) == SQLITE_NULL
                         ? nullptr
                         : reinterpret_cast<const char*>(sqlite3_column_text(st, rc));
  return compactDecode(layout, text, static_cast<size_t>(sqlite3_column_bytes(st, rc)), image,
                       size);
}

// For example, with minSize 40 and recordLength 60, sizes 40 to 60 pass, while 39 and 61 fail.
Status checkSize(Table* t, Link* l, size_t size) {
  if (size >= t->minSize && size <= t->layout.recordLength) return 0;
  linkSetError(l, DB_BAD_RECORD,
               "record image of " + std::to_string(size) + " bytes for table " + t->layout.name +
                   " (expected " + std::to_string(t->minSize) + " to " +
                   std::to_string(t->layout.recordLength) + ")");
  return DB_BAD_RECORD;
}

// For cols naming A and B with first 3, this gives A = ?3 AND B = ?4, with the names quoted. Empty
// cols give an empty string.
std::string equalsClause(const Layout& layout, const std::vector<uint16_t>& cols, int first) {
  std::string s;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (i) s += " AND ";
    s += quoteId(layout.names[cols[i]]) + " = ?" + std::to_string(first + static_cast<int>(i));
  }
  return s;
}

Status imageValues(const Layout& layout, const std::vector<uint16_t>& cols, const void* image,
                   std::vector<SqlValue>* out) {
  // `out` is sized first. If a field fails, the entries after it keep their earlier values.
  out->resize(cols.size());
  const uint8_t* img = static_cast<const uint8_t*>(image);
  for (size_t i = 0; i < cols.size(); ++i) {
    const FieldEntry& f = layout.fields[cols[i]];
    Status s = fieldToValue(f, img + f.offset, &(*out)[i]);
    if (s != 0) return s;
  }
  return 0;
}

namespace {

// Names match without regard to case and must be the same length. The first match wins. The id
// reported is the field's index plus one.
bool lookupTableField(void* ctx, const char* name, size_t len, FilterField* out) {
  const Layout* lay = static_cast<const Layout*>(ctx);
  for (size_t i = 0; i < lay->names.size(); ++i) {
    const std::string& n = lay->names[i];
    if (n.size() != len || strncasecmp(n.data(), name, len) != 0) continue;
    const FieldEntry& f = lay->fields[i];
    // No filter may test a secret field: it is refused as unknown.
    if (fieldIsSecret(f)) return false;
    out->id = static_cast<int32_t>(i + 1);
    out->type = f.type;
    out->size = f.wLength;
    out->decimals = f.decimals;
    out->stored = true;
    return true;
  }
  return false;
}

// Records filter error `e` (status `st`) as the link's last error.
void filterLinkError(Link* l, Status st, const FilterError& e) {
  linkSetError(l, st,
               std::string(filterPhrase(st)) + " at character " + std::to_string(e.position) +
                   (e.detail.empty() ? "" : ": " + e.detail));
}

}  // namespace

// On failure the error is recorded on the link and also copied to `err` when one is given.
Status compileTableFilter(Table* t, Link* l, const char* text, Filter** out, FilterError* err) {
  FilterError e;
  Status st = filterCompile(text, lookupTableField, &t->layout, out, &e);
  if (st != 0) {
    filterLinkError(l, st, e);
    if (err) *err = e;
  }
  return st;
}

Status bindTableFilter(Table* t, Link* l, const Filter* f, FilterNameFn name, void* ctx,
                       Filter** out, FilterError* err) {
  FilterError e;
  // The source filter's names come through `name`/`ctx`; they are looked up again among this
  // table's fields.
  Status st = filterBind(f, name, ctx, lookupTableField, &t->layout, out, &e);
  if (st != 0) {
    filterLinkError(l, st, e);
    if (err) *err = e;
  }
  return st;
}

}  // namespace host::db
