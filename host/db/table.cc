// Tables: create, drop, probe, add or widen fields, open and close, and
// the handle registry (the helpers of a handle that the record and browse
// calls share are in table_rows.cc).
//
// Map: registry | create and drop | add or widen fields | open and close.
#include "host/table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "host/table_setup.h"
#include "table_internal.h"

namespace host {

namespace {

std::map<TableHandle, std::unique_ptr<db::Table>> g_tables;
TableHandle g_nextHandle = 1;

TableHandle allocHandle() {
  for (int tries = 0; tries < 65535; ++tries) {
    TableHandle id = g_nextHandle++;
    if (g_nextHandle == 0) g_nextHandle = 1;
    if (id != 0 && g_tables.find(id) == g_tables.end()) return id;
  }
  return 0;
}

// Runs `body` inside a savepoint: released on success, rolled back on
// failure, so DDL is all or nothing with or without an outer transaction.
template <typename Body>
Status atomically(db::Link* l, const char* what, Body body) {
  int rc = sqlite3_exec(l->db, "SAVEPOINT klv_ddl", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, what);
  Status st = body();
  if (st == 0) {
    rc = sqlite3_exec(l->db, "RELEASE klv_ddl", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) st = db::linkEngineError(l, rc, what);
  }
  if (st != 0) {
    sqlite3_exec(l->db, "ROLLBACK TO klv_ddl; RELEASE klv_ddl", nullptr, nullptr, nullptr);
  }
  db::linkChanged(l);
  return st;
}

Status exec(db::Link* l, const std::string& sql, const char* what) {
  int rc = sqlite3_exec(l->db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, what);
  return 0;
}

// Drops the SQL view named as compact table `lay`, which files made before
// its rows were read only through klv_compact_<name> hold beside the table
// (one column per field, read from klv_rest). Run where the table layer
// changes the table's schema anyway (create, drop, add fields), so such a
// view goes with the first schema change and never shows a stale list of
// fields; until then it is harmless, as nothing of the host reads it. Only
// a view goes: an SQL table of the name made by another program is left.
Status dropLeftOverView(db::Link* l, const db::Layout& lay, const char* what) {
  if (!lay.compact()) return 0;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(
      l->db, "SELECT name FROM sqlite_master WHERE type = 'view' AND name = ?1 COLLATE NOCASE", -1,
      &st, nullptr);
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, what);
  sqlite3_bind_text(st, 1, lay.name.data(), static_cast<int>(lay.name.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(st);
  std::string view;
  if (rc == SQLITE_ROW) view = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return db::linkEngineError(l, rc, what);
  return view.empty() ? 0 : exec(l, "DROP VIEW " + db::quoteId(view), what);
}

std::string columnDef(const db::Layout& lay, size_t i) {
  const FieldEntry& f = lay.fields[i];
  std::string lit = db::sqlEmptyLiteral(f);
  std::string d = db::quoteId(lay.names[i]) + " " + db::sqlColumnType(f);
  if (lit != "NULL") d += " NOT NULL DEFAULT " + lit;
  return d;
}

std::string indexName(const db::Layout& lay, size_t k) {
  return lay.name + "_key" + std::to_string(k);
}

// Closes (or with reload, re-reads the layout of) the link's handles on
// table `name`.
void handlesOnTable(LinkId link, const std::string& name, bool reload) {
  db::Link* l = db::linkFind(link);
  for (auto it = g_tables.begin(); it != g_tables.end();) {
    db::Table* t = it->second.get();
    if (t->link == link && strcasecmp(t->layout.name.c_str(), name.c_str()) == 0) {
      if (reload && l) {
        db::Layout fresh;
        if (db::catalogueLoad(l->db, t->layout.name, &fresh) == 0) {
          size_t minSize = t->minSize;
          TableHandle id = t->id;
          auto nt = std::make_unique<db::Table>();
          nt->id = id;
          nt->link = link;
          nt->layout = std::move(fresh);
          nt->minSize = minSize;
          nt->columns = nt->layout.selectList();
          nt->readStmt.assign(nt->layout.keys.size(), nullptr);
          nt->existsStmt.assign(nt->layout.keys.size(), nullptr);
          it->second = std::move(nt);
          ++it;
          continue;
        }
      }
      it = g_tables.erase(it);
    } else {
      ++it;
    }
  }
}

// The stored layout of the table named `name` (blank-padded or not) on
// link `l`: 0; DB_TABLE_MISSING with the link's error set when no such
// table exists; the engine's error when the catalogue cannot be read.
Status loadNamedLayout(db::Link* l, const char* name, db::Layout* lay) {
  const std::string n = db::trimName(name, strlen(name));
  const Status st = db::validName(n) ? db::catalogueLoad(l->db, n, lay) : DB_TABLE_MISSING;
  if (st == DB_TABLE_MISSING) {
    db::linkSetError(l, st, "table " + n + " does not exist");
    return st;
  }
  if (st != 0) return db::linkEngineError(l, sqlite3_errcode(l->db), "catalogue");
  return 0;
}

}  // namespace

namespace db {

Table::~Table() {
  browse.clearFilter();
  for (sqlite3_stmt* s : readStmt) sqlite3_finalize(s);
  for (sqlite3_stmt* s : existsStmt) sqlite3_finalize(s);
  for (auto& p : insertStmt) sqlite3_finalize(p.second);
  for (auto& p : updateStmt) sqlite3_finalize(p.second);
  sqlite3_finalize(deleteStmt);
  for (auto& p : cache) sqlite3_finalize(p.second);
}

Table* tableFind(LinkId link, TableHandle h) {
  auto it = g_tables.find(h);
  if (it == g_tables.end() || it->second->link != link) return nullptr;
  return it->second.get();
}

void tablesCloseForLink(LinkId id) {
  for (auto it = g_tables.begin(); it != g_tables.end();) {
    if (it->second->link == id) it = g_tables.erase(it);
    else ++it;
  }
}

}  // namespace db

// ---- create and drop -----------------------------------------------------

Status tblCreate(LinkId link, const TableSpec* spec, const FieldEntry* fields,
                 const uint16_t* keys) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  Status st = db::linkWriteCheck(l);
  if (st != 0) return st;
  db::Layout lay;
  std::string why;
  st = db::layoutFromSpec(spec, fields, keys, &lay, &why);
  if (st != 0) {
    db::linkSetError(l, st, why);
    return st;
  }
  db::Layout existing;
  st = db::catalogueLoad(l->db, lay.name, &existing);
  if (st == 0) {
    db::linkSetError(l, DB_TABLE_EXISTS, "table " + lay.name + " exists");
    return DB_TABLE_EXISTS;
  }
  if (st != DB_TABLE_MISSING) return db::linkEngineError(l, sqlite3_errcode(l->db), "catalogue");
  // A file opened empty gets its journal mode and catalogue with its
  // first table (opening writes nothing).
  if (sqlite3_get_autocommit(l->db))
    sqlite3_exec(l->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  st = atomically(l, "create table", [&]() -> Status {
    if (int rc = db::catalogueEnsure(l->db); rc != SQLITE_OK)
      return db::linkEngineError(l, rc, "catalogue");
    std::string sql = "CREATE TABLE " + lay.sqlTable() + " (";
    for (size_t i = 0; i < lay.sqlFields.size(); ++i)
      sql += (i ? ", " : "") + columnDef(lay, lay.sqlFields[i]);
    // A compact table's rows hold the encoded rest: kept in a rowid table,
    // whose leaves take a whole row where a key-ordered one would spill it
    // into overflow pages; the primary key is then its index.
    if (lay.compact()) sql += std::string(", ") + db::kRestColumn + " TEXT";
    sql += ", PRIMARY KEY (";
    for (size_t i = 0; i < lay.keys[0].segments.size(); ++i)
      sql += (i ? ", " : "") + db::quoteId(lay.names[lay.keys[0].segments[i]]);
    sql += lay.compact() ? "))" : ")) WITHOUT ROWID";
    if (Status s = exec(l, sql, "create table")) return s;
    if (Status s = dropLeftOverView(l, lay, "create table")) return s;
    for (size_t k = 1; k < lay.keys.size(); ++k) {
      bool unique = !(lay.keys[k].flags & kKeyDuplicates);
      std::vector<uint16_t> cols = lay.orderColumns(static_cast<int>(k));
      std::string ix = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                       db::quoteId(indexName(lay, k)) + " ON " + lay.sqlTable() + " (";
      for (size_t i = 0; i < cols.size(); ++i)
        ix += (i ? ", " : "") + db::quoteId(lay.names[cols[i]]);
      ix += ")";
      if (Status s = exec(l, ix, "create index")) return s;
    }
    int rc = db::catalogueSave(l->db, lay);
    if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "catalogue");
    return 0;
  });
  if (st != 0) db::linkWriteFailed(l);
  return st;
}

Status tblDropByName(LinkId link, const char* name) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (name == nullptr) return HOST_BAD_ARGUMENT;
  Status st = db::linkWriteCheck(l);
  if (st != 0) return st;
  db::Layout lay;
  if ((st = loadNamedLayout(l, name, &lay)) != 0) return st;
  handlesOnTable(link, lay.name, false);
  st = atomically(l, "drop table", [&]() -> Status {
    if (Status s = dropLeftOverView(l, lay, "drop table")) return s;
    if (Status s = exec(l, "DROP TABLE IF EXISTS " + lay.sqlTable(), "drop table")) return s;
    int rc = db::catalogueDelete(l->db, lay.name);
    if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "catalogue");
    return 0;
  });
  if (st != 0) db::linkWriteFailed(l);
  return st;
}

Status tblDrop(LinkId link, const TableSpec* spec) {
  if (spec == nullptr) return HOST_BAD_ARGUMENT;
  std::string n = db::trimName(spec->name, sizeof spec->name);
  return tblDropByName(link, n.c_str());
}

Status tblProbe(LinkId link, const TableSpec* spec, TableInfo* info) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (spec == nullptr || info == nullptr) return HOST_BAD_ARGUMENT;
  memset(info, 0, sizeof *info);
  memset(info->name, ' ', sizeof info->name);
  std::string n = db::trimName(spec->name, sizeof spec->name);
  db::Layout lay;
  Status st = db::validName(n) ? db::catalogueLoad(l->db, n, &lay) : DB_TABLE_MISSING;
  if (st == DB_TABLE_MISSING) {
    db::linkSetError(l, st, "table " + n + " does not exist");
    return st;
  }
  if (st != 0) return db::linkEngineError(l, sqlite3_errcode(l->db), "catalogue");
  lay.info(info);
  return 0;
}

// ---- set-up and description of a link's tables ---------------------------

Status tblSetup(LinkId link, uint16_t* setup) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (setup == nullptr) return HOST_BAD_ARGUMENT;
  *setup = l->tableSetup;
  return 0;
}

Status tblSetSetup(LinkId link, uint16_t setup) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if ((setup & ~kSetupKnown) != 0) return HOST_BAD_ARGUMENT;
  l->tableSetup = setup;
  return 0;
}

Status tblDescribe(LinkId link, uint16_t* types) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (types == nullptr || *types < kTypeText) return HOST_BAD_ARGUMENT;
  // Every type up to 64-bit integers has its column form (layout.h).
  if (*types > kTypeInt64) *types = kTypeInt64;
  return 0;
}

// ---- add or widen fields -------------------------------------------------

namespace {

Status badLayout(db::Link* l, const std::string& why) {
  db::linkSetError(l, DB_BAD_LAYOUT, why);
  return DB_BAD_LAYOUT;
}

// Makes `fields` (every field of the table `lay` describes, each in its new
// place; the record `reclen` bytes long) the table's stored layout, its
// keys naming the same fields by name as before. `alter` (the SQL of the
// change, if any) runs first, in the same savepoint: all or nothing. The
// link's handles on the table then see the new layout. `what` names the
// change in an error.
template <typename Alter>
Status relayout(LinkId link, db::Link* l, const db::Layout& lay, std::vector<FieldEntry> fields,
                uint32_t reclen, const char* what, Alter alter) {
  if (reclen > 65535) return badLayout(l, "record too long");
  TableSpec spec{};
  memset(spec.name, ' ', sizeof spec.name);
  memcpy(spec.name, lay.name.data(), std::min<size_t>(lay.name.size(), 8));
  spec.recordLength = static_cast<uint16_t>(reclen);
  spec.fieldCount = static_cast<uint16_t>(fields.size());
  spec.keyCount = static_cast<uint16_t>(lay.keys.size());
  spec.kind = lay.kind;
  spec.key0Segments = static_cast<uint16_t>(lay.keys[0].segments.size());
  // The key words against the new field order, each segment found by name.
  db::Layout probe;
  probe.fields = fields;
  probe.refresh();
  std::vector<uint16_t> words;
  for (const db::KeyDef& k : lay.keys) {
    words.push_back(k.flags);
    words.push_back(static_cast<uint16_t>(k.segments.size()));
    for (uint16_t seg : k.segments)
      words.push_back(static_cast<uint16_t>(probe.findField(lay.names[seg])));
  }
  db::Layout nl;
  std::string why;
  Status st = db::layoutFromSpec(&spec, fields.data(), words.data(), &nl, &why);
  if (st != 0) return badLayout(l, why);
  // A table name longer than 8 characters cannot come back through a spec;
  // keep the stored name.
  nl.name = lay.name;
  st = atomically(l, what, [&]() -> Status {
    if (Status s = alter()) return s;
    int rc = db::catalogueSave(l->db, nl);
    if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "catalogue");
    return 0;
  });
  if (st != 0) {
    db::linkWriteFailed(l);
    return st;
  }
  handlesOnTable(link, lay.name, true);
  return 0;
}

// The size of an integer field type (16, 32, 64 bits), 0 for other types.
uint16_t integerSize(uint16_t type) {
  switch (type) {
    case kTypeInt16: return 2;
    case kTypeInt32: return 4;
    case kTypeInt64: return 8;
    default: return 0;
  }
}

}  // namespace

Status tblAddFields(LinkId link, const char* table, int count, const FieldEntry* fields,
                    const char* anchor) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (table == nullptr || fields == nullptr || count <= 0) return HOST_BAD_ARGUMENT;
  Status st = db::linkWriteCheck(l);
  if (st != 0) return st;
  db::Layout lay;
  if ((st = loadNamedLayout(l, table, &lay)) != 0) return st;
  std::string anchorName = anchor ? db::trimName(anchor, strlen(anchor)) : std::string();
  if (lay.findField(anchorName) < 0)
    return badLayout(l, "anchor field '" + anchorName + "' not found in " + lay.name);
  std::vector<FieldEntry> added(fields, fields + count);
  std::stable_sort(added.begin(), added.end(),
                   [](const FieldEntry& a, const FieldEntry& b) { return a.offset < b.offset; });
  std::vector<FieldEntry> nf = lay.fields;
  uint32_t reclen = lay.recordLength;
  for (const FieldEntry& a : added) {
    if (a.offset > reclen) return badLayout(l, "added field offset beyond the record");
    for (FieldEntry& f : nf)
      if (f.offset >= a.offset) f.offset = static_cast<uint16_t>(f.offset + a.wLength);
    auto pos = std::find_if(nf.begin(), nf.end(),
                            [&](const FieldEntry& f) { return f.offset > a.offset; });
    nf.insert(pos, a);
    reclen += a.wLength;
  }
  return relayout(link, l, lay, std::move(nf), reclen, "add fields", [&]() -> Status {
    // A compact table keeps the new fields in its encoded column, where a
    // field that is not there holds its empty value: no column to add.
    if (Status s = dropLeftOverView(l, lay, "add field")) return s;
    for (const FieldEntry& a : lay.compact() ? std::vector<FieldEntry>() : added) {
      db::Layout one;
      one.fields.push_back(a);
      one.refresh();
      std::string sql = "ALTER TABLE " + lay.sqlTable() + " ADD COLUMN " + columnDef(one, 0);
      if (Status s = exec(l, sql, "add field")) return s;
    }
    return 0;
  });
}

Status tblWidenField(LinkId link, const char* table, const char* field, uint16_t type) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (table == nullptr || field == nullptr) return HOST_BAD_ARGUMENT;
  Status st = db::linkWriteCheck(l);
  if (st != 0) return st;
  db::Layout lay;
  if ((st = loadNamedLayout(l, table, &lay)) != 0) return st;
  const std::string name = db::trimName(field, strlen(field));
  const int i = lay.findField(name);
  if (i < 0) return badLayout(l, "field '" + name + "' not found in " + lay.name);
  const FieldEntry& old = lay.fields[i];
  const uint16_t from = integerSize(old.type);
  const uint16_t to = integerSize(type);
  if (from == 0 || to == 0 || to < from)
    return badLayout(l, "field " + name + " of " + lay.name + " is no integer of a narrower type");
  if (to == from) return 0;
  // The encoded column of a compact table holds its fields by their sizes.
  if (lay.compact())
    return badLayout(l, "the fields of compact table " + lay.name + " keep their sizes");
  // Only the record image changes: the column holds the same INTEGER.
  std::vector<FieldEntry> nf = lay.fields;
  const uint16_t grow = static_cast<uint16_t>(to - from);
  for (FieldEntry& f : nf)
    if (f.offset > old.offset) f.offset = static_cast<uint16_t>(f.offset + grow);
  nf[i].type = type;
  nf[i].wLength = to;
  return relayout(link, l, lay, std::move(nf), lay.recordLength + grow, "widen field",
                  []() -> Status { return 0; });
}

// ---- open and close ------------------------------------------------------

Status tblOpen(LinkId link, const TableSpec* spec, uint16_t flags, TableHandle* out) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (spec == nullptr || out == nullptr) return HOST_BAD_ARGUMENT;
  *out = 0;
  db::linkResumeRead(l);
  std::string n = db::trimName(spec->name, sizeof spec->name);
  auto t = std::make_unique<db::Table>();
  Status st = db::validName(n) ? db::catalogueLoad(l->db, n, &t->layout) : DB_TABLE_MISSING;
  if (st == DB_TABLE_MISSING) {
    db::linkSetError(l, st, "table " + n + " does not exist");
    return st;
  }
  if (st != 0) return db::linkEngineError(l, sqlite3_errcode(l->db), "catalogue");
  const db::Layout& lay = t->layout;
  bool smaller = lay.recordLength < spec->recordLength || lay.fields.size() < spec->fieldCount ||
                 lay.keys.size() < spec->keyCount ||
                 lay.keys[0].segments.size() != spec->key0Segments;
  size_t minSize = spec->recordLength;
  for (const db::KeyDef& k : lay.keys)
    for (uint16_t s : k.segments)
      if (static_cast<size_t>(lay.fields[s].offset) + lay.fields[s].wLength > minSize)
        smaller = true;
  if (smaller) {
    db::linkSetError(l, VIEW_TABLE_SMALLER,
                     "stored table " + n + " is smaller than its definition");
    return VIEW_TABLE_SMALLER;
  }
  TableHandle id = allocHandle();
  if (id == 0) return HOST_BAD_ARGUMENT;
  t->id = id;
  t->link = link;
  t->minSize = minSize;
  t->columns = lay.selectList();
  t->readStmt.assign(lay.keys.size(), nullptr);
  t->existsStmt.assign(lay.keys.size(), nullptr);
  g_tables[id] = std::move(t);
  *out = id;
  return 0;
}

Status tblClose(LinkId link, TableHandle h) {
  if (db::tableFind(link, h) == nullptr) return HOST_BAD_HANDLE;
  g_tables.erase(h);
  return 0;
}

Status tblInfo(LinkId link, TableHandle h, TableInfo* info) {
  db::Table* t = db::tableFind(link, h);
  if (t == nullptr) return HOST_BAD_HANDLE;
  if (info) t->layout.info(info);
  return 0;
}

Status tblFields(LinkId link, TableHandle h, FieldEntry* fields, uint16_t capacity,
                 uint16_t* count) {
  db::Table* t = db::tableFind(link, h);
  if (t == nullptr) return HOST_BAD_HANDLE;
  size_t n = t->layout.fields.size();
  if (count) *count = static_cast<uint16_t>(n);
  if (fields) {
    if (capacity < n) return VIEW_BAD_SIZE;
    std::copy(t->layout.fields.begin(), t->layout.fields.end(), fields);
  }
  return 0;
}

}  // namespace host
