// Record calls: read, exists, insert, update, delete, release, empty, and
// the audit stamp.
#include "host/record.h"

#include <cstring>
#include <utility>

#include "compact.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/session.h"
#include "table_internal.h"

namespace host {

namespace {

using Ctx = db::LinkTable;

// The SQL-column fields of the table's layout that lie within an image of
// `size` bytes, worked out once per handle and size.
const std::vector<uint16_t>& covered(db::Table* t, size_t size) {
  for (const auto& p : t->coveredBySize)
    if (p.first == size) return p.second;
  const db::Layout& lay = t->layout;
  std::vector<uint16_t> v;
  for (const uint16_t i : lay.sqlFields)
    if (static_cast<size_t>(lay.fields[i].offset) + lay.fields[i].wLength <= size) v.push_back(i);
  t->coveredBySize.emplace_back(size, std::move(v));
  return t->coveredBySize.back().second;
}

// True when an image of `size` bytes holds every field of a compact
// table's encoded column.
bool coversRest(const db::Layout& lay, size_t size) {
  for (const uint16_t i : lay.restFields)
    if (static_cast<size_t>(lay.fields[i].offset) + lay.fields[i].wLength > size) return false;
  return true;
}

// Binds fields `cols` of `image` as parameters first.. . With `stable`
// (see db::bindField) texts are bound where they lie in the image.
Status bindFields(sqlite3_stmt* st, const db::Layout& lay, const std::vector<uint16_t>& cols,
                  const void* image, int first, bool stable = false) {
  const uint8_t* img = static_cast<const uint8_t*>(image);
  for (size_t i = 0; i < cols.size(); ++i) {
    const FieldEntry& f = lay.fields[cols[i]];
    Status s = db::bindField(st, first + static_cast<int>(i), f, img + f.offset, stable);
    if (s != 0) return s;
  }
  return 0;
}

void bindValues(sqlite3_stmt* st, const std::vector<db::SqlValue>& vals, int first) {
  for (size_t i = 0; i < vals.size(); ++i) db::bindValue(st, first + static_cast<int>(i), vals[i]);
}

// Writes the audit stamp into the image (fields present and within size).
void stamp(db::Table* t, db::Link* l, void* image, size_t size) {
  const db::Layout& lay = t->layout;
  uint8_t* img = static_cast<uint8_t*>(image);
  auto within = [&](int idx) {
    return idx >= 0 &&
           static_cast<size_t>(lay.fields[idx].offset) + lay.fields[idx].wLength <= size;
  };
  if (within(lay.audit[0]) && lay.fields[lay.audit[0]].type == kTypeDate) {
    const FieldEntry& f = lay.fields[lay.audit[0]];
    decFromInt64(img + f.offset, f.wLength, 0, sessionDate(l->session));
  }
  if (within(lay.audit[1]) && lay.fields[lay.audit[1]].type == kTypeTime) {
    const FieldEntry& f = lay.fields[lay.audit[1]];
    decFromInt64(img + f.offset, f.wLength, 0, timeNow());
  }
  const std::string& user = l->user;
  const std::string& org = l->org.empty() ? l->sessionOrg : l->org;
  const std::string* texts[2] = {&user, &org};
  for (int a = 2; a < 4; ++a) {
    if (!within(lay.audit[a]) || lay.fields[lay.audit[a]].type != kTypeText) continue;
    const FieldEntry& f = lay.fields[lay.audit[a]];
    const std::string& s = *texts[a - 2];
    size_t n = s.size() < f.wLength ? s.size() : f.wLength;
    memset(img + f.offset, ' ', f.wLength);
    memcpy(img + f.offset, s.data(), n);
  }
}

// Status of a failed write step: constraint -> key exists; else engine
// error, which poisons the open transaction.
Status writeError(db::Link* l, int rc, const char* what) {
  int ext = sqlite3_extended_errcode(l->db);
  if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE) {
    rc = ext;
    db::linkSetError(l, DB_KEY_EXISTS, std::string(what) + ": key exists");
    l->last.detail = static_cast<int16_t>(rc);
    return DB_KEY_EXISTS;
  }
  Status st = db::linkEngineError(l, rc, what);
  if (st != DB_LOCKED) db::linkWriteFailed(l);
  return st;
}

// Prepares the statement `makeSql()` into *slot unless it is there.
template <typename MakeSql>
sqlite3_stmt* prepareOnce(db::Link* l, sqlite3_stmt** slot, MakeSql makeSql, Status* st) {
  if (*slot == nullptr) {
    std::string sql = makeSql();
    int rc = sqlite3_prepare_v3(l->db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
    if (rc != SQLITE_OK) {
      *st = db::linkEngineError(l, rc, "prepare");
      *slot = nullptr;
      return nullptr;
    }
  }
  return *slot;
}

template <typename MakeSql>
sqlite3_stmt* sized(db::Link* l, std::vector<std::pair<size_t, sqlite3_stmt*>>* v, size_t size,
                    MakeSql makeSql, Status* st) {
  for (auto& p : *v)
    if (p.first == size) return p.second;
  sqlite3_stmt* s = nullptr;
  if (prepareOnce(l, &s, makeSql, st) == nullptr) return nullptr;
  v->emplace_back(size, s);
  return s;
}

// Looks up the row with rec's key `key`: the statement is left on the
// row (SQLITE_ROW) or reset. Answers 0, DB_NOT_FOUND, or an error.
Status lookup(Ctx& c, uint16_t key, const void* rec, size_t size, bool wholeRow,
              sqlite3_stmt** out) {
  const db::Layout& lay = c.t->layout;
  if (key >= lay.keys.size()) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, size)) return s;
  db::linkResumeRead(c.l);
  const std::vector<uint16_t>& segs = lay.keys[key].segments;
  Status st = 0;
  sqlite3_stmt* s;
  if (wholeRow) {
    s = prepareOnce(
        c.l, &c.t->readStmt[key],
        [&] {
          std::vector<uint16_t> order = lay.orderColumns(key);
          std::string sql = "SELECT " + c.t->columns + " FROM " + lay.sqlTable() + " WHERE " +
                            db::equalsClause(lay, segs, 1);
          if (order.size() > segs.size()) {
            sql += " ORDER BY ";
            for (size_t i = 0; i < order.size(); ++i)
              sql += (i ? "," : "") + db::quoteId(lay.names[order[i]]);
          }
          return sql + " LIMIT 1";
        },
        &st);
  } else {
    s = prepareOnce(
        c.l, &c.t->existsStmt[key],
        [&] {
          return "SELECT 1 FROM " + lay.sqlTable() + " WHERE " + db::equalsClause(lay, segs, 1) +
                 " LIMIT 1";
        },
        &st);
  }
  if (s == nullptr) return st;
  st = bindFields(s, lay, segs, rec, 1);
  if (st != 0) {
    sqlite3_reset(s);
    db::linkSetError(c.l, st, "key value cannot be stored");
    return st;
  }
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    *out = s;
    return 0;
  }
  sqlite3_reset(s);
  if (rc == SQLITE_DONE) return DB_NOT_FOUND;
  return db::linkEngineError(c.l, rc, "read");
}

void setCurrent(db::Table* t, sqlite3_stmt* row) {
  const std::vector<uint16_t>& k0 = t->layout.keys[0].segments;
  t->current.resize(k0.size());
  for (size_t i = 0; i < k0.size(); ++i)
    db::columnToValue(row, t->layout.column[k0[i]], &t->current[i]);
  t->hasCurrent = true;
}

// Binds the fields `cols` of a stamped copy of `rec` from parameter 1 on:
// the caller's image changes only when the row is written, from *img. The
// texts are bound where they lie in *img, so *img stays untouched until the
// caller has stepped the statement and cleared its bindings. 0, or the
// bind's status with the statement reset, its bindings cleared and the
// link's error set.
Status bindStamped(const Ctx& c, sqlite3_stmt* s, const std::vector<uint16_t>& cols,
                   const void* rec, size_t size, std::string* img) {
  img->assign(static_cast<const char*>(rec), size);
  stamp(c.t, c.l, img->data(), size);
  Status st = bindFields(s, c.t->layout, cols, img->data(), 1, true);
  if (st == 0 && c.t->layout.compact()) {
    // The encoded column follows the columns; an update that does not
    // cover all of it (mergeRest) binds it again.
    st = db::compactEncode(c.t->layout, img->data(), size, &c.t->rest);
    if (st == 0)
      sqlite3_bind_text(s, static_cast<int>(cols.size()) + 1, c.t->rest.data(),
                        static_cast<int>(c.t->rest.size()), SQLITE_STATIC);
  }
  if (st != 0) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    db::linkSetError(c.l, st,
                     st == HOST_SECRET_KEY ? db::secretKeyProblem()
                                           : std::string("a field value cannot be stored"));
  }
  return st;
}

// The encoded column of the current record of a compact table with the
// fields of the stamped image `img` (`size` bytes) written over its
// stored ones, into c.t->rest. 0, DB_NO_CURRENT when the record is gone,
// or the failure (the link's error set).
Status mergeRest(const Ctx& c, const std::string& img, size_t size) {
  const db::Layout& lay = c.t->layout;
  Status st = 0;
  sqlite3_stmt* q =
      db::tableStatement(c.t, c.l,
                         "SELECT " + std::string(db::kRestColumn) + " FROM " + lay.sqlTable() +
                             " WHERE " + db::equalsClause(lay, lay.keys[0].segments, 1),
                         &st);
  if (q == nullptr) return st;
  bindValues(q, c.t->current, 1);
  const int rc = sqlite3_step(q);
  if (rc != SQLITE_ROW) {
    sqlite3_reset(q);
    if (rc != SQLITE_DONE) return db::linkEngineError(c.l, rc, "update");
    c.t->hasCurrent = false;
    db::linkSetError(c.l, DB_NO_CURRENT, "the current record no longer exists");
    return DB_NO_CURRENT;
  }
  std::string full = lay.emptyImage;
  const char* text = sqlite3_column_type(q, 0) == SQLITE_NULL
                         ? nullptr
                         : reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  st = db::compactDecode(lay, text, static_cast<size_t>(sqlite3_column_bytes(q, 0)), full.data(),
                         full.size());
  sqlite3_reset(q);
  if (st == 0) {
    for (const uint16_t i : lay.restFields) {
      const FieldEntry& f = lay.fields[i];
      if (static_cast<size_t>(f.offset) + f.wLength <= size)
        memcpy(full.data() + f.offset, img.data() + f.offset, f.wLength);
    }
    st = db::compactEncode(lay, full.data(), full.size(), &c.t->rest);
  }
  if (st != 0) db::linkSetError(c.l, st, "stored value does not fit its field");
  return st;
}

// The record whose key `key` equals rec's key fields, into rec (a failure
// leaves rec as it was). With `position` it becomes current and the browse
// continues after it (tblRead); without, the handle is left as it was
// (tblPeek).
Status readRecord(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size, bool position) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  sqlite3_stmt* row = nullptr;
  Status st = lookup(c, key, rec, size, true, &row);
  if (st != 0) return st;
  // Convert into a scratch image first so that a failure leaves rec as it was.
  std::string& scratch = c.t->scratch;
  scratch.assign(static_cast<const char*>(rec), size);
  st = db::rowToImage(row, c.t->layout, scratch.data(), size);
  if (st != 0) {
    db::storedValueError(c.l, st, row, c.t->layout);
    sqlite3_reset(row);
    return st;
  }
  memcpy(rec, scratch.data(), size);
  if (!position) {
    sqlite3_reset(row);
    return 0;
  }
  setCurrent(c.t, row);
  // The browse continues after the record read.
  std::vector<uint16_t>& order = c.t->readOrder;
  c.t->layout.orderColumnsInto(key, &order);
  std::vector<db::SqlValue>& pos = c.t->readPos;
  pos.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    db::columnToValue(row, c.t->layout.column[order[i]], &pos[i]);
  bool asc = c.t->browse.active ? c.t->browse.ascending : true;
  sqlite3_reset(row);
  db::browseAfter(c.t, c.l, key, asc, pos);
  return 0;
}

}  // namespace

Status tblRead(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size, bool lock) {
  (void)lock;
  return readRecord(link, h, key, rec, size, true);
}

Status tblPeek(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size) {
  return readRecord(link, h, key, rec, size, false);
}

Status tblExists(LinkId link, TableHandle h, uint16_t key, const void* rec, size_t size) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  sqlite3_stmt* row = nullptr;
  Status st = lookup(c, key, rec, size, false, &row);
  if (st == 0) sqlite3_reset(row);
  return st;
}

Status tblInsert(LinkId link, TableHandle h, void* rec, size_t size) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, size)) return s;
  if (Status s = db::linkWriteCheck(c.l)) return s;
  const db::Layout& lay = c.t->layout;
  const std::vector<uint16_t>& cols = covered(c.t, size);
  Status st = 0;
  sqlite3_stmt* s = sized(
      c.l, &c.t->insertStmt, size,
      [&] {
        std::string sql = "INSERT INTO " + lay.sqlTable() + " (";
        std::string vals;
        for (size_t i = 0; i < cols.size(); ++i) {
          sql += (i ? "," : "") + db::quoteId(lay.names[cols[i]]);
          vals += (i ? ",?" : "?") + std::to_string(i + 1);
        }
        if (lay.compact()) {
          sql += std::string(",") + db::kRestColumn;
          vals += ",?" + std::to_string(cols.size() + 1);
        }
        return sql + ") VALUES (" + vals + ")";
      },
      &st);
  if (s == nullptr) return st;
  std::string& img = c.t->scratch;
  if ((st = bindStamped(c, s, cols, rec, size, &img)) != 0) return st;
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) return writeError(c.l, rc, "insert");
  db::linkChanged(c.l);
  memcpy(rec, img.data(), size);
  db::imageValues(lay, lay.keys[0].segments, rec, &c.t->current);
  c.t->hasCurrent = true;
  return 0;
}

Status tblUpdate(LinkId link, TableHandle h, void* rec, size_t size) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  if (Status s = db::checkSize(c.t, c.l, size)) return s;
  if (Status s = db::linkWriteCheck(c.l)) return s;
  if (!c.t->hasCurrent) {
    db::linkSetError(c.l, DB_NO_CURRENT, "update without a current record");
    return DB_NO_CURRENT;
  }
  const db::Layout& lay = c.t->layout;
  const std::vector<uint16_t>& cols = covered(c.t, size);
  const int keyFirst = static_cast<int>(cols.size()) + (lay.compact() ? 2 : 1);
  Status st = 0;
  sqlite3_stmt* s = sized(
      c.l, &c.t->updateStmt, size,
      [&] {
        std::string sql = "UPDATE " + lay.sqlTable() + " SET ";
        for (size_t i = 0; i < cols.size(); ++i)
          sql += (i ? "," : "") + db::quoteId(lay.names[cols[i]]) + " = ?" + std::to_string(i + 1);
        if (lay.compact())
          sql += std::string(cols.empty() ? "" : ",") + db::kRestColumn + " = ?" +
                 std::to_string(cols.size() + 1);
        return sql + " WHERE " + db::equalsClause(lay, lay.keys[0].segments, keyFirst);
      },
      &st);
  if (s == nullptr) return st;
  std::string& img = c.t->scratch;
  if ((st = bindStamped(c, s, cols, rec, size, &img)) != 0) return st;
  if (lay.compact() && !coversRest(lay, size)) {
    // The fields beyond the image keep their stored values, as columns
    // the update does not name do.
    st = mergeRest(c, img, size);
    if (st != 0) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
      return st;
    }
    sqlite3_bind_text(s, static_cast<int>(cols.size()) + 1, c.t->rest.data(),
                      static_cast<int>(c.t->rest.size()), SQLITE_STATIC);
  }
  bindValues(s, c.t->current, keyFirst);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) return writeError(c.l, rc, "update");
  if (sqlite3_changes(c.l->db) == 0) {
    c.t->hasCurrent = false;
    db::linkSetError(c.l, DB_NO_CURRENT, "the current record no longer exists");
    return DB_NO_CURRENT;
  }
  db::linkChanged(c.l);
  memcpy(rec, img.data(), size);
  db::imageValues(lay, lay.keys[0].segments, rec, &c.t->current);
  return 0;
}

Status tblDelete(LinkId link, TableHandle h) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = db::linkWriteCheck(c.l)) return s;
  if (!c.t->hasCurrent) {
    db::linkSetError(c.l, DB_NO_CURRENT, "delete without a current record");
    return DB_NO_CURRENT;
  }
  const db::Layout& lay = c.t->layout;
  Status st = 0;
  sqlite3_stmt* s = prepareOnce(
      c.l, &c.t->deleteStmt,
      [&] {
        return "DELETE FROM " + lay.sqlTable() + " WHERE " +
               db::equalsClause(lay, lay.keys[0].segments, 1);
      },
      &st);
  if (s == nullptr) return st;
  bindValues(s, c.t->current, 1);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) return writeError(c.l, rc, "delete");
  c.t->hasCurrent = false;
  if (sqlite3_changes(c.l->db) == 0) {
    db::linkSetError(c.l, DB_NO_CURRENT, "the current record no longer exists");
    return DB_NO_CURRENT;
  }
  db::linkChanged(c.l);
  return 0;
}

Status tblRelease(LinkId link, TableHandle h, uint16_t key, const void* rec, size_t size) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (key == 0xFFFF) return 0;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  sqlite3_stmt* row = nullptr;
  Status st = lookup(c, key, rec, size, true, &row);
  if (st != 0) return st;
  setCurrent(c.t, row);
  sqlite3_reset(row);
  return 0;
}

Status tblLock(LinkId link, TableHandle h) {
  Ctx c;
  return db::findLinkTable(link, h, &c);
}

Status tblUnlock(LinkId link, TableHandle h) {
  Ctx c;
  return db::findLinkTable(link, h, &c);
}

Status tblEmpty(LinkId link, TableHandle h) {
  Ctx c;
  if (Status s = db::findLinkTable(link, h, &c)) return s;
  if (Status s = db::linkWriteCheck(c.l)) return s;
  Status st = 0;
  sqlite3_stmt* s = db::tableStatement(c.t, c.l, "DELETE FROM " + c.t->layout.sqlTable(), &st);
  if (s == nullptr) return st;
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return writeError(c.l, rc, "empty table");
  c.t->hasCurrent = false;
  db::linkChanged(c.l);
  return 0;
}

}  // namespace host
