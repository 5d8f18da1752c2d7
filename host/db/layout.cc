// Record layouts and the catalogue.
#include "layout.h"

#include <cctype>
#include <cstring>
#include <set>

#include "codec.h"

namespace host::db {

namespace {

// Each name is looked up by refresh, which stores its field index, or -1 when absent, in audit[]
// at the same position, so the order of these four names fixes what each audit slot means.
const char* const kAuditNames[4] = {"AUDTDATE", "AUDTTIME", "AUDTUSER", "AUDTORG"};

// Only s is lowered, so the prefix must already be lowercase; validName passes "klv_" and
// "sqlite_".
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Sizes a field type can take.
bool sizeFits(const FieldEntry& f) {
  // Decimal, date and time fields take 1 to 10 bytes with at most 2*wLength-1 decimals (wLength 5
  // allows up to 9). The integer, bool and real types need their exact width, and any other type
  // only needs at least one byte.
  switch (f.type) {
    case kTypeDate:
    case kTypeTime:
    case kTypeDecimal: return f.wLength >= 1 && f.wLength <= 10 && f.decimals <= 2 * f.wLength - 1;
    case kTypeInt16:
    case kTypeBool: return f.wLength == 2;
    case kTypeInt32: return f.wLength == 4;
    case kTypeInt64: return f.wLength == 8;
    case kTypeReal: return f.wLength == 8;
    default: return f.wLength >= 1;
  }
}

}  // namespace

// Stops at the first NUL within size, then drops trailing spaces; a size-8 buffer "ABC  \0xx"
// gives "ABC".
std::string trimName(const char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != '\0') ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  return std::string(p, n);
}

// Needs a leading letter, then letters, digits or underscores, at most 64 characters, and no
// "klv_" or "sqlite_" prefix in any case. This keeps table and field names apart from the klv_
// catalogue tables and from SQLite's own names.
bool validName(std::string_view n) {
  if (n.empty() || n.size() > 64 || !isalpha(static_cast<unsigned char>(n[0]))) return false;
  for (char c : n)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return !startsWithNoCase(n, "klv_") && !startsWithNoCase(n, "sqlite_");
}

// Wraps the name in double quotes and doubles any quote inside, so a"b becomes "a""b" and stays
// one identifier in the SQL.
std::string quoteId(const std::string& name) {
  std::string s = "\"";
  for (char c : name) {
    if (c == '"') s.push_back('"');
    s.push_back(c);
  }
  return s + "\"";
}

// Compares with the trimmed names built by refresh, case-sensitively, so refresh must have run;
// returns -1 when no field matches.
int Layout::findField(std::string_view n) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == n) return static_cast<int>(i);
  return -1;
}

std::vector<uint16_t> Layout::orderColumns(int k) const {
  std::vector<uint16_t> cols;
  orderColumnsInto(k, &cols);
  return cols;
}

// The columns that order key k: its own segments. For a non-zero key flagged kKeyDuplicates, key
// 0's segments not already present follow, so equal values get a total order. With key 1 on
// [GROUPID] and key 0 on [CODE, SEQ], this gives [GROUPID, CODE, SEQ].
void Layout::orderColumnsInto(int k, std::vector<uint16_t>* cols) const {
  cols->assign(keys[k].segments.begin(), keys[k].segments.end());
  if (k != 0 && (keys[k].flags & kKeyDuplicates)) {
    for (uint16_t s : keys[0].segments) {
      bool have = false;
      for (uint16_t c : *cols) have = have || c == s;
      if (!have) cols->push_back(s);
    }
  }
}

// The name is padded with spaces to 8 bytes and cut past 8; key0Segments is 0 when the layout has
// no keys.
void Layout::info(TableInfo* out) const {
  memset(out->name, ' ', sizeof out->name);
  memcpy(out->name, name.data(), name.size() < 8 ? name.size() : 8);
  out->recordLength = recordLength;
  out->fieldCount = static_cast<uint16_t>(fields.size());
  out->keyCount = static_cast<uint16_t>(keys.size());
  out->reserved = 0;
  out->key0Segments = keys.empty() ? 0 : static_cast<uint16_t>(keys[0].segments.size());
}

// Rebuilds the trimmed names and audit indexes from fields; it must follow any change to fields,
// and layoutFromSpec and catalogueLoad both call it before placeColumns.
void Layout::refresh() {
  names.clear();
  for (const FieldEntry& f : fields) names.push_back(trimName(f.name, sizeof f.name));
  for (int a = 0; a < 4; ++a) audit[a] = findField(kAuditNames[a]);
}

// A compact layout's SQL table carries kCompactPrefix before its name.
std::string Layout::sqlTable() const { return quoteId(compact() ? kCompactPrefix + name : name); }

// An empty string means the field has no column of its own: a non-key field of a compact layout,
// kept in the rest column.
std::string Layout::sqlColumn(size_t i) const {
  return column[i] >= 0 ? quoteId(names[i]) : std::string();
}

// Lists the sqlFields columns in order, then the rest column if there is one, with a comma only
// between entries.
std::string Layout::selectList() const {
  std::string s;
  for (size_t i = 0; i < sqlFields.size(); ++i) s += (i ? "," : "") + quoteId(names[sqlFields[i]]);
  if (restColumn >= 0) s += std::string(sqlFields.empty() ? "" : ",") + kRestColumn;
  return s;
}

// Every key segment gets its own column. In a compact layout, fields no key names go to restFields
// instead and share one rest column placed after all others; otherwise every field gets a column
// in field order.
void Layout::placeColumns() {
  std::vector<bool> keyField(fields.size(), false);
  // Segment indexes past the field list are ignored here.
  for (const KeyDef& k : keys)
    for (uint16_t s : k.segments)
      if (s < keyField.size()) keyField[s] = true;
  column.assign(fields.size(), -1);
  sqlFields.clear();
  restFields.clear();
  emptyImage.clear();
  restColumn = -1;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (compact() && !keyField[i]) {
      restFields.push_back(static_cast<uint16_t>(i));
      continue;
    }
    column[i] = static_cast<int>(sqlFields.size());
    sqlFields.push_back(static_cast<uint16_t>(i));
  }
  restRuns.clear();
  if (!compact()) return;
  for (size_t k = 0; k < restFields.size(); ++k) {
    const FieldEntry& f = fields[restFields[k]];
    // A rest field joins the previous run only when it starts where that run's bytes end. Fields
    // at offset 10 (4 bytes) and 14 (2 bytes) become one run of 6 bytes from offset 10; a gap
    // starts a new run.
    if (!restRuns.empty() && restRuns.back().offset + restRuns.back().bytes == f.offset) {
      restRuns.back().end = k + 1;
      restRuns.back().bytes += f.wLength;
    } else {
      restRuns.push_back({k, k + 1, f.offset, f.wLength});
    }
  }
  restColumn = static_cast<int>(sqlFields.size());
  emptyImage.assign(recordLength, '\0');
  // The empty image holds each field's empty value as emptyField writes it; a field reaching past
  // recordLength is left as zero bytes.
  for (const FieldEntry& f : fields)
    if (static_cast<size_t>(f.offset) + f.wLength <= emptyImage.size())
      emptyField(f, emptyImage.data() + f.offset);
}

// Builds into a local layout and writes *out only on success; why is filled only when non-null.
// keys holds, per key, its flags, its segment count n, then n field indexes: {0,2,0,1,
// kKeyDuplicates,1,2} is key 0 on fields 0 and 1, and key 1 on field 2 with duplicates.
Status layoutFromSpec(const TableSpec* spec, const FieldEntry* fields, const uint16_t* keys,
                      Layout* out, std::string* why) {
  auto bad = [&](const std::string& w) {
    if (why) *why = w;
    return DB_BAD_LAYOUT;
  };
  if (spec == nullptr || fields == nullptr) return bad("no table description");
  Layout l;
  l.name = trimName(spec->name, sizeof spec->name);
  if (!validName(l.name)) return bad("invalid table name '" + l.name + "'");
  if (spec->fieldCount == 0) return bad("table " + l.name + " has no fields");
  if (spec->keyCount == 0 || spec->keyCount > kMaxKeys || keys == nullptr)
    return bad("table " + l.name + " needs 1 to 16 keys");
  l.recordLength = spec->recordLength;
  l.kind = spec->kind;
  l.fields.assign(fields, fields + spec->fieldCount);
  l.refresh();
  // Names are compared uppercased, so "Code" and "CODE" count as the same field.
  std::set<std::string> seen;
  for (size_t i = 0; i < l.fields.size(); ++i) {
    const FieldEntry& f = l.fields[i];
    if (!validName(l.names[i])) return bad("invalid field name '" + l.names[i] + "'");
    std::string upper;
    for (char c : l.names[i])
      upper.push_back(static_cast<char>(toupper(static_cast<unsigned char>(c))));
    if (!seen.insert(upper).second) return bad("field " + l.names[i] + " appears twice");
    if (!sizeFits(f)) return bad("field " + l.names[i] + " has a size its type cannot take");
    // Widened to 32 bits so offset plus length cannot wrap before the comparison.
    if (static_cast<uint32_t>(f.offset) + f.wLength > l.recordLength)
      return bad("field " + l.names[i] + " lies outside the record");
  }
  const uint16_t* w = keys;
  for (int k = 0; k < spec->keyCount; ++k) {
    KeyDef kd;
    kd.flags = *w++;
    uint16_t n = *w++;
    // A segment count of zero or above kMaxKeySegments is rejected.
    if (n == 0 || n > kMaxKeySegments) return bad("key " + std::to_string(k) + " has no segments");
    for (uint16_t s = 0; s < n; ++s) {
      uint16_t idx = *w++;
      if (idx >= l.fields.size()) return bad("key " + std::to_string(k) + " names no field");
      // A key orders rows by its values: on a secret field that order would
      // tell about the value.
      if (fieldIsSecret(l.fields[idx]))
        return bad("key " + std::to_string(k) + " names the secret field " + l.names[idx]);
      kd.segments.push_back(idx);
    }
    l.keys.push_back(kd);
  }
  // The spec's key0Segments must agree with the segment count just read for key 0.
  if (l.keys[0].segments.size() != spec->key0Segments)
    return bad("key 0 segment count differs from the table spec");
  l.placeColumns();
  *out = std::move(l);
  return 0;
}

// IF NOT EXISTS lets this run on every open; the result is sqlite3_exec's code.
int catalogueEnsure(sqlite3* db) {
  return sqlite3_exec(
      db,
      "CREATE TABLE IF NOT EXISTS klv_tables(name TEXT PRIMARY KEY, reclen INTEGER, "
      "kind INTEGER);"
      "CREATE TABLE IF NOT EXISTS klv_fields(tbl TEXT, idx INTEGER, name TEXT, "
      "offset INTEGER, size INTEGER, type INTEGER, decimals INTEGER, "
      "PRIMARY KEY(tbl, idx)) WITHOUT ROWID;"
      "CREATE TABLE IF NOT EXISTS klv_keys(tbl TEXT, keyno INTEGER, flags INTEGER, "
      "segments TEXT, PRIMARY KEY(tbl, keyno)) WITHOUT ROWID;",
      nullptr, nullptr, nullptr);
}

// Unlike layoutFromSpec, this checks only that key segments name existing fields and that keys and
// fields exist; names and sizes are taken as stored.
Status catalogueLoad(sqlite3* db, const std::string& name, Layout* out) {
  sqlite3_stmt* st = nullptr;
  Layout l;
  l.name = name;
  if (sqlite3_prepare_v2(db, "SELECT reclen, kind FROM klv_tables WHERE name = ?1", -1, &st,
                         nullptr) != SQLITE_OK) {
    // A file without a catalogue (made empty, or by another program) holds
    // no host table yet.
    sqlite3_stmt* probe = nullptr;
    // If the lookup cannot be prepared, sqlite_master tells why. No klv_tables means the file
    // holds no host table yet (DB_TABLE_MISSING); otherwise, or when the probe itself fails, the
    // result is DB_ERROR.
    bool catalogued = true;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'klv_tables'", -1, &probe,
                           nullptr) == SQLITE_OK)
      catalogued = sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    return catalogued ? DB_ERROR : DB_TABLE_MISSING;
  }
  sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    l.recordLength = static_cast<uint16_t>(sqlite3_column_int(st, 0));
    l.kind = static_cast<uint16_t>(sqlite3_column_int(st, 1));
  }
  sqlite3_finalize(st);
  // No row means the table is not catalogued; SQLITE_BUSY maps to DB_LOCKED.
  if (rc == SQLITE_DONE) return DB_TABLE_MISSING;
  if (rc != SQLITE_ROW) return rc == SQLITE_BUSY ? DB_LOCKED : DB_ERROR;

  if (sqlite3_prepare_v2(db,
                         "SELECT name, offset, size, type, decimals FROM klv_fields WHERE tbl = ?1 "
                         "ORDER BY idx",
                         -1, &st, nullptr) != SQLITE_OK)
    return DB_ERROR;
  sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    FieldEntry f;
    // Stored names are trimmed, so they are padded back with spaces to the fixed name size, and
    // cut if longer, matching what trimName undoes.
    memset(f.name, ' ', sizeof f.name);
    const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    size_t len = n ? strlen(n) : 0;
    memcpy(f.name, n, len < sizeof f.name ? len : sizeof f.name);
    f.offset = static_cast<uint16_t>(sqlite3_column_int(st, 1));
    f.wLength = static_cast<uint16_t>(sqlite3_column_int(st, 2));
    f.type = static_cast<uint16_t>(sqlite3_column_int(st, 3));
    f.decimals = static_cast<uint16_t>(sqlite3_column_int(st, 4));
    l.fields.push_back(f);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return DB_ERROR;

  if (sqlite3_prepare_v2(db, "SELECT flags, segments FROM klv_keys WHERE tbl = ?1 ORDER BY keyno",
                         -1, &st, nullptr) != SQLITE_OK)
    return DB_ERROR;
  sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    KeyDef k;
    k.flags = static_cast<uint16_t>(sqlite3_column_int(st, 0));
    const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    // Segments are kept as a comma-separated decimal list such as "0,1"; parsing stops at the
    // first character that does not start a number.
    while (s && *s) {
      char* end;
      unsigned long v = strtoul(s, &end, 10);
      if (end == s) break;
      k.segments.push_back(static_cast<uint16_t>(v));
      s = *end == ',' ? end + 1 : end;
    }
    l.keys.push_back(k);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return DB_ERROR;
  // Any segment index beyond the loaded fields makes the whole load fail.
  for (const KeyDef& k : l.keys)
    for (uint16_t s : k.segments)
      if (s >= l.fields.size()) return DB_ERROR;
  if (l.keys.empty() || l.fields.empty()) return DB_ERROR;
  l.refresh();
  l.placeColumns();
  *out = std::move(l);
  return 0;
}

// Clears the name from all three catalogue tables and returns the first failing SQLite code. A
// name with no rows still succeeds, as each DELETE just finishes.
int catalogueDelete(sqlite3* db, const std::string& name) {
  sqlite3_stmt* st = nullptr;
  const char* sql[3] = {"DELETE FROM klv_tables WHERE name = ?1",
                        "DELETE FROM klv_fields WHERE tbl = ?1",
                        "DELETE FROM klv_keys WHERE tbl = ?1"};
  for (const char* q : sql) {
    int rc = sqlite3_prepare_v2(db, q, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return rc;
  }
  return SQLITE_OK;
}

// Existing entries are deleted first, so saving again replaces the layout instead of clashing on
// the primary keys. Fields are stored under their trimmed names at index i, and key segments as
// the comma list catalogueLoad parses.
int catalogueSave(sqlite3* db, const Layout& l) {
  int rc = catalogueDelete(db, l.name);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db, "INSERT INTO klv_tables VALUES(?1, ?2, ?3)", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_bind_text(st, 1, l.name.data(), static_cast<int>(l.name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, l.recordLength);
  sqlite3_bind_int(st, 3, l.kind);
  rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return rc;

  rc = sqlite3_prepare_v2(db, "INSERT INTO klv_fields VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &st,
                          nullptr);
  if (rc != SQLITE_OK) return rc;
  // The loop ends at the first failed insert, with rc holding the connection's error code.
  for (size_t i = 0; i < l.fields.size() && rc == SQLITE_OK; ++i) {
    const FieldEntry& f = l.fields[i];
    // Resetting before each bind lets one prepared insert serve every row; a reset before the
    // first step changes nothing.
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, l.name.data(), static_cast<int>(l.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(i));
    sqlite3_bind_text(st, 3, l.names[i].data(), static_cast<int>(l.names[i].size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, f.offset);
    sqlite3_bind_int(st, 5, f.wLength);
    sqlite3_bind_int(st, 6, f.type);
    sqlite3_bind_int(st, 7, f.decimals);
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) return rc;

  rc = sqlite3_prepare_v2(db, "INSERT INTO klv_keys VALUES(?1, ?2, ?3, ?4)", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  for (size_t k = 0; k < l.keys.size() && rc == SQLITE_OK; ++k) {
    std::string segs;
    for (uint16_t s : l.keys[k].segments) {
      if (!segs.empty()) segs += ",";
      segs += std::to_string(s);
    }
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, l.name.data(), static_cast<int>(l.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(k));
    sqlite3_bind_int(st, 3, l.keys[k].flags);
    sqlite3_bind_text(st, 4, segs.data(), static_cast<int>(segs.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  }
  sqlite3_finalize(st);
  return rc;
}

}  // namespace host::db
