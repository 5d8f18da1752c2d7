// The output store of the floors (output_store.h).
#include "output_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace bench {
namespace {

// Field types of the host's catalogue.
constexpr int kText = 1, kDate = 3, kTime = 4, kDecimal = 6, kInt16 = 7, kInt32 = 8;

// One kept catalogue row of QXLINE: field name, byte size and host type code.
struct Column {
  std::string name;
  int size = 0, type = 0;
};

// The fields of the output table QXLINE in field order, the audit stamp
// left out.
bool readColumns(sqlite3* db, std::vector<Column>* out, std::string* why) {
  // Rows are read in idx order, and date and time fields plus AUDTUSER and AUDTORG are skipped. A
  // column's position in the kept list is therefore the field number used in compact records, and
  // also the column number of the work table built from the same list. Fewer than ten kept fields,
  // or a first field other than SEQNO, counts as no QXLINE.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(
          db, "SELECT name, size, type FROM klv_fields WHERE tbl = 'QXLINE' ORDER BY idx", -1, &st,
          nullptr) != SQLITE_OK) {
    *why = sqlite3_errmsg(db);
    return false;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    Column c;
    c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    c.size = sqlite3_column_int(st, 1);
    c.type = sqlite3_column_int(st, 2);
    if (c.type == kDate || c.type == kTime || c.name == "AUDTUSER" || c.name == "AUDTORG") continue;
    out->push_back(c);
  }
  sqlite3_finalize(st);
  if (out->size() < 10 || (*out)[0].name != "SEQNO") {
    *why = "the company file's catalogue has no output table QXLINE";
    return false;
  }
  return true;
}

// The 10-byte packed decimal of `v` (19 digits, sign nibble C or D).
void packed(int64_t v, unsigned char out[10]) {
  // The magnitude is taken through unsigned negation, so the most negative int64 does not
  // overflow. There are 19 digit nibbles plus a sign nibble, two to a byte, high nibble first. For
  // example, -123 gives last two bytes 0x12 and 0x3D.
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  unsigned char nib[20];
  nib[19] = v < 0 ? 0xD : 0xC;
  for (int i = 18; i >= 0; --i) {
    nib[i] = static_cast<unsigned char>(u % 10);
    u /= 10;
  }
  for (int i = 0; i < 10; ++i)
    out[i] = static_cast<unsigned char>(nib[2 * i] << 4 | nib[2 * i + 1]);
}

// Equal to packed(0): nine zero bytes, then the positive sign in the low nibble. A decimal cell
// equal to this is left out of a work-path record.
constexpr unsigned char kPackedZero[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C};

// Cuts to n, then pads with spaces; ("AB", 4) gives "AB  " and ("ABCDE", 4) gives "ABCD".
std::string padded(const std::string& s, size_t n) {
  std::string out = s.substr(0, n);
  out.resize(n, ' ');
  return out;
}

// Drops trailing spaces and NULs only; leading blanks stay.
std::string trimmed(const char* p, size_t n) {
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
  return std::string(p, n);
}

// Ten-digit section, ten-digit row sequence, the account padded to 60, then the account again, all
// cut or padded to 125. Section 3 and row 12 start with "0000000003000000001" followed by "2".
std::string groupBy(const OutputLine& l) {
  char head[32];
  std::snprintf(head, sizeof head, "%010d%010d", l.section, l.rowSeq);
  return padded(head + padded(l.acctId, 60) + l.acctId, 125);
}

// A compact record: (field number, value bytes) in field order, written
// as u16 field, u16 length, the bytes.
class Record {
 public:
  // Each value gets a header of two u16 values in host byte order. Field numbers and lengths above
  // 65535 are cut to 16 bits.
  void add(int field, const void* p, size_t n) {
    const uint16_t head[2] = {static_cast<uint16_t>(field), static_cast<uint16_t>(n)};
    bytes_.append(reinterpret_cast<const char*>(head), sizeof head);
    bytes_.append(static_cast<const char*>(p), n);
  }
  void clear() { bytes_.clear(); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The lines' columns: the field numbers of the values a line carries.
struct Fields {
  // Positions in the kept column list; -1 until findFields sets them.
  int groupBy = -1, rowId = -1, acctDesc = -1, groupDesc = -1, recType = -1, acctType = -1,
      grpCod = -1;
  std::vector<int> col, colDec, colType;  // per amount column A, B, ...
};

// Names map to positions, and a repeated name keeps its last position. The amount columns are
// looked up as COL, COLDEC and COLTYPE with suffix A for the first, B for the second, and so on.
// The first missing name ends the search and is named in why.
bool findFields(const std::vector<Column>& cols, size_t amounts, Fields* f, std::string* why) {
  std::map<std::string, int> at;
  for (size_t i = 0; i < cols.size(); ++i) at[cols[i].name] = static_cast<int>(i);
  auto one = [&](const std::string& name, int* out) {
    auto it = at.find(name);
    if (it == at.end()) {
      *why = "QXLINE has no field " + name;
      return false;
    }
    *out = it->second;
    return true;
  };
  if (!one("GROUPBY", &f->groupBy) || !one("ROWID", &f->rowId) || !one("ACCTDESC", &f->acctDesc) ||
      !one("GROUPDESC", &f->groupDesc) || !one("RECTYPE", &f->recType) ||
      !one("ACCTTYPE", &f->acctType) || !one("ACCTGRPCOD", &f->grpCod))
    return false;
  for (size_t k = 0; k < amounts; ++k) {
    const std::string id(1, static_cast<char>('A' + k));
    int c = 0, d = 0, t = 0;
    if (!one("COL" + id, &c) || !one("COLDEC" + id, &d) || !one("COLTYPE" + id, &t)) return false;
    f->col.push_back(c);
    f->colDec.push_back(d);
    f->colType.push_back(t);
  }
  return true;
}

// The compact record of a line straight from its values.
void compactOf(const OutputLine& l, const Fields& f, Record* r) {
  // Builds the same record the work path produces, without SQLite. Texts are trimmed and left out
  // when empty, recType is kept when nonzero, nonzero amounts are packed, and every amount column
  // gets its decimals. GROUPDESC takes the account description. Sorting puts the values in field
  // order, as the work path reads them.
  r->clear();
  std::vector<std::pair<int, std::string>> v;
  auto text = [&](int field, const std::string& s) {
    const std::string t = trimmed(s.data(), s.size());
    if (!t.empty()) v.emplace_back(field, t);
  };
  text(f.groupBy, groupBy(l));
  text(f.rowId, l.rowId);
  text(f.acctDesc, l.acctDesc);
  text(f.groupDesc, l.acctDesc);
  if (l.recType != 0) {
    const int16_t t = static_cast<int16_t>(l.recType);
    v.emplace_back(f.recType, std::string(reinterpret_cast<const char*>(&t), 2));
  }
  text(f.acctType, l.acctType);
  text(f.grpCod, l.acctGrpCod);
  for (size_t k = 0; k < l.amounts.size() && k < f.col.size(); ++k) {
    if (l.amounts[k] != 0) {
      unsigned char p[10];
      packed(l.amounts[k], p);
      v.emplace_back(f.col[k], std::string(reinterpret_cast<const char*>(p), 10));
    }
    // The decimals go in even when the amount is zero, because the work path binds 2 into every
    // COLDEC cell and keeps it as a nonzero integer.
    const int16_t decimals = 2;
    v.emplace_back(f.colDec[k], std::string(reinterpret_cast<const char*>(&decimals), 2));
  }
  std::sort(v.begin(), v.end());
  for (const auto& [field, bytes] : v) r->add(field, bytes.data(), bytes.size());
}

// The error names the SQL text and SQLite's message, or "?" when SQLite gives none.
bool exec(sqlite3* db, const char* sql, std::string* why) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  *why = std::string(sql) + ": " + (err ? err : "?");
  sqlite3_free(err);
  return false;
}

// Only the first 80 characters of the statement go into the message.
bool prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** st, std::string* why) {
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, st, nullptr) == SQLITE_OK) return true;
  *why = sql.substr(0, 80) + ": " + sqlite3_errmsg(db);
  return false;
}

// The compact store of the company file: its table, the run's insert.
struct Compact {
  // Opened read-write without create, so the company file must already exist. The busy timeout
  // waits up to 5 s for another connection's lock.
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  int64_t seqNo = 0;

  bool open(const std::string& file, std::string* why) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      *why = "cannot open " + file;
      return false;
    }
    sqlite3_busy_timeout(db, 5000);
    // As the host's links to a company file.
    if (!exec(db, "PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;", why)) return false;
    if (!exec(db,
              "CREATE TABLE IF NOT EXISTS floor_output (SEQNO INTEGER, SECTNO INTEGER, "
              "ROWSEQ INTEGER, SORTBY TEXT, ORGID TEXT, ACCTID TEXT, DATA BLOB, PRIMARY KEY "
              "(SEQNO, SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID)) WITHOUT ROWID",
              why))
      return false;
    // The process id serves as SEQNO, so runs in separate processes keep their rows apart. The
    // same id also marks the work rows.
    seqNo = static_cast<int64_t>(getpid());
    return prepare(db, "INSERT INTO floor_output VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", &insert,
                   why);
  }
  bool begin(std::string* why) {
    // BEGIN IMMEDIATE takes the write lock at once. Rows left by an earlier run with the same id
    // are deleted inside the transaction that then takes the inserts.
    if (!exec(db, "BEGIN IMMEDIATE", why)) return false;
    // What a run of the same number left behind.
    sqlite3_stmt* st = nullptr;
    if (!prepare(db, "DELETE FROM floor_output WHERE SEQNO = ?1", &st, why)) return false;
    sqlite3_bind_int64(st, 1, seqNo);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) *why = sqlite3_errmsg(db);
    return rc == SQLITE_DONE;
  }
  // The statement is reset before binding. Texts and the blob are bound SQLITE_STATIC, which holds
  // because they are stepped before put returns.
  bool put(int section, int rowSeq, const std::string& sortBy, const std::string& orgId,
           const std::string& acctId, const Record& r, std::string* why) {
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, seqNo);
    sqlite3_bind_int(insert, 2, section);
    sqlite3_bind_int(insert, 3, rowSeq);
    sqlite3_bind_text(insert, 4, sortBy.data(), static_cast<int>(sortBy.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, orgId.data(), static_cast<int>(orgId.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, acctId.data(), static_cast<int>(acctId.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 7, r.bytes().data(), static_cast<int>(r.bytes().size()),
                      SQLITE_STATIC);
    if (sqlite3_step(insert) == SQLITE_DONE) return true;
    *why = std::string("insert: ") + sqlite3_errmsg(db);
    return false;
  }
  // Commits the run's rows, then deletes them in a transaction of its own.
  bool commitAndRemove(std::string* why) {
    // The rows are first committed, so the stored output is actually written, and then deleted, so
    // the company file keeps no benchmark rows.
    sqlite3_reset(insert);
    if (!exec(db, "COMMIT", why) || !exec(db, "BEGIN IMMEDIATE", why)) return false;
    sqlite3_stmt* st = nullptr;
    if (!prepare(db, "DELETE FROM floor_output WHERE SEQNO = ?1", &st, why)) return false;
    sqlite3_bind_int64(st, 1, seqNo);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      *why = sqlite3_errmsg(db);
      return false;
    }
    return exec(db, "COMMIT", why);
  }
  // sqlite3_finalize ignores null. Closing with a transaction still open rolls back that
  // transaction, so a failed run leaves nothing behind.
  ~Compact() {
    sqlite3_finalize(insert);
    if (db != nullptr) sqlite3_close(db);
  }
};

// The work table QXLINE as the generator creates it.
std::string workCreateSql(const std::vector<Column>& cols) {
  // Text columns become CHAR(size). Key texts default to size spaces, other texts to a single
  // space. The first decimal, SEQNO, defaults to 0, and every other decimal to the packed-zero
  // bytes. All remaining types become INTEGER DEFAULT 0. The key matches floor_output's.
  std::string sql = "CREATE TABLE QXLINE(";
  for (size_t i = 0; i < cols.size(); ++i) {
    const Column& c = cols[i];
    sql += (i ? ", " : "") + c.name;
    if (c.type == kText) {
      const bool key = c.name == "SORTBY" || c.name == "ORGID" || c.name == "ACCTID";
      sql += " CHAR(" + std::to_string(c.size) + ") DEFAULT '" +
             (key ? std::string(static_cast<size_t>(c.size), ' ') : " ") + "'";
    } else if (c.type == kDecimal) {
      sql += i == 0 ? " DECIMAL(19,0) DEFAULT 0" : " DECIMAL(19,0) DEFAULT x'0000000000000000000c'";
    } else {
      sql += " INTEGER DEFAULT 0";
    }
  }
  return sql + ", PRIMARY KEY (SEQNO,SECTNO,ROWSEQ,SORTBY,ORGID,ACCTID));";
}

// Through the work table: each line inserted with its values (the rest
// defaults), then the run's rows read back whole, each made a compact
// record and put into the store.
bool throughWork(const std::vector<Column>& cols, const Fields& f,
                 const std::vector<OutputLine>& lines, Compact* store, size_t* rows,
                 std::string* why) {
  // The in-memory database is closed by Closer on every return path.
  sqlite3* work = nullptr;
  if (sqlite3_open_v2(":memory:", &work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *why = "cannot open the work database";
    return false;
  }
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close(db); }
  } closer{work};
  // page_size only takes effect before the first table exists, so it is set first.
  sqlite3_exec(work, "PRAGMA page_size = 8192;", nullptr, nullptr, nullptr);
  if (!exec(work, workCreateSql(cols).c_str(), why)) return false;
  // The insert: keys, the line's texts and switch, each amount column's
  // three cells.
  std::vector<int> bound = {0,         1,          2,       3,          4,
                            5,         f.groupBy,  f.rowId, f.acctDesc, f.groupDesc,
                            f.recType, f.acctType, f.grpCod};
  // The number of amount columns comes from the first line. The first six entries of bound are
  // taken as SEQNO, SECTNO, ROWSEQ, SORTBY, ORGID and ACCTID, in that order.
  const size_t amounts = lines.empty() ? 0 : lines.front().amounts.size();
  for (size_t k = 0; k < amounts && k < f.col.size(); ++k) {
    bound.push_back(f.col[k]);
    bound.push_back(f.colDec[k]);
    bound.push_back(f.colType[k]);
  }
  std::string sql = "INSERT INTO QXLINE (";
  for (size_t i = 0; i < bound.size(); ++i)
    sql += (i ? ", " : "") + cols[static_cast<size_t>(bound[i])].name;
  sql += ") VALUES (";
  for (size_t i = 0; i < bound.size(); ++i) sql += i ? ",?" : "?";
  sql += ")";
  sqlite3_stmt* ins = nullptr;
  if (!prepare(work, sql, &ins, why)) return false;
  unsigned char seq[10];
  // SEQNO is the packed process id. The same bytes select the rows back below.
  packed(store->seqNo, seq);
  bool ok = exec(work, "BEGIN", why);
  for (const OutputLine& l : lines) {
    if (!ok) break;
    // The texts at their widths, bound where they lie (kept until stepped).
    const std::string texts[] = {padded(l.acctId, 60),    padded(l.orgId, 6),
                                 padded(l.acctId, 45),    groupBy(l),
                                 padded(l.rowId, 12),     padded(l.acctDesc, 60),
                                 padded(l.acctDesc, 255), padded(l.acctType, 1),
                                 padded(l.acctGrpCod, 12)};
    sqlite3_reset(ins);
    // Binding order follows bound: SEQNO, section, row sequence, SORTBY, ORGID and ACCTID (the
    // account padded to 60, the organisation, the account padded to 45), then GROUPBY, ROWID,
    // ACCTDESC and GROUPDESC, then RECTYPE, ACCTTYPE and ACCTGRPCOD, then the amount triples.
    int p = 1;
    sqlite3_bind_blob(ins, p++, seq, 10, SQLITE_STATIC);
    sqlite3_bind_int(ins, p++, l.section);
    sqlite3_bind_int(ins, p++, l.rowSeq);
    for (int t = 0; t < 3; ++t)
      sqlite3_bind_text(ins, p++, texts[t].data(), static_cast<int>(texts[t].size()),
                        SQLITE_STATIC);
    for (int t = 3; t < 7; ++t)
      sqlite3_bind_text(ins, p++, texts[t].data(), static_cast<int>(texts[t].size()),
                        SQLITE_STATIC);
    sqlite3_bind_int(ins, p++, l.recType);
    for (int t = 7; t < 9; ++t)
      sqlite3_bind_text(ins, p++, texts[t].data(), static_cast<int>(texts[t].size()),
                        SQLITE_STATIC);
    std::vector<std::array<unsigned char, 10>> amountBytes(l.amounts.size());
    for (size_t k = 0; k < amounts; ++k) {
      // Each amount becomes a packed blob, with decimals 2 and type 0.
      packed(k < l.amounts.size() ? l.amounts[k] : 0, amountBytes[k].data());
      sqlite3_bind_blob(ins, p++, amountBytes[k].data(), 10, SQLITE_STATIC);
      sqlite3_bind_int(ins, p++, 2);
      sqlite3_bind_int(ins, p++, 0);
    }
    if (sqlite3_step(ins) != SQLITE_DONE) {
      *why = std::string("work insert: ") + sqlite3_errmsg(work);
      ok = false;
    }
  }
  sqlite3_finalize(ins);
  if (!ok) return false;
  // One read of every line, every column, into its compact record.
  sqlite3_stmt* sel = nullptr;
  // SELECT * returns columns in creation order, which is the cols order, so result column c is
  // field number c.
  if (!prepare(work, "SELECT * FROM QXLINE WHERE SEQNO = ?", &sel, why)) return false;
  sqlite3_bind_blob(sel, 1, seq, 10, SQLITE_STATIC);
  Record r;
  std::string sortBy, orgId, acctId;
  int rc;
  while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
    r.clear();
    // The six key columns go into floor_output's own columns, not the record. Text loses trailing
    // spaces, decimals are kept unless they are packed zero, and integers are kept unless zero, at
    // the field's size. Any other type is dropped.
    for (size_t c = 6; c < cols.size(); ++c) {
      const int col = static_cast<int>(c);
      const Column& k = cols[c];
      if (k.type == kText) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(sel, col));
        const int n = sqlite3_column_bytes(sel, col);
        size_t len = static_cast<size_t>(n);
        while (len > 0 && p[len - 1] == ' ') --len;
        if (len > 0) r.add(col, p, len);
      } else if (k.type == kDecimal) {
        const void* p = sqlite3_column_blob(sel, col);
        if (sqlite3_column_bytes(sel, col) == 10 && std::memcmp(p, kPackedZero, 10) != 0)
          r.add(col, p, 10);
      } else if (k.type == kInt16 || k.type == kInt32) {
        const int v = sqlite3_column_int(sel, col);
        if (v != 0) r.add(col, &v, static_cast<size_t>(k.size));
      }
    }
    const auto text = [&](int col) {
      return trimmed(static_cast<const char*>(sqlite3_column_blob(sel, col)),
                     static_cast<size_t>(sqlite3_column_bytes(sel, col)));
    };
    // Columns 3 to 5 are SORTBY, ORGID and ACCTID, trimmed; columns 1 and 2 give the section and
    // row sequence.
    sortBy = text(3);
    orgId = text(4);
    acctId = text(5);
    if (!store->put(sqlite3_column_int(sel, 1), sqlite3_column_int(sel, 2), sortBy, orgId, acctId,
                    r, why)) {
      sqlite3_finalize(sel);
      return false;
    }
    ++*rows;
  }
  sqlite3_finalize(sel);
  // rc tells a finished read apart from a failed step.
  if (rc != SQLITE_DONE) {
    *why = std::string("work read: ") + sqlite3_errmsg(work);
    return false;
  }
  return true;
}

}  // namespace

// kNone stores nothing and reports zero rows. Otherwise the steps run in order: open the store,
// read QXLINE's catalogue, find the fields for the first line's amount count, begin (which clears
// leftovers), store the records by either path, then commit and remove. *rows counts the records
// put.
bool storeOutput(StoreKind kind, const std::string& file, const std::vector<OutputLine>& lines,
                 size_t* rows, std::string* why) {
  *rows = 0;
  if (kind == StoreKind::kNone) return true;
  Compact store;
  if (!store.open(file, why)) return false;
  std::vector<Column> cols;
  if (!readColumns(store.db, &cols, why)) return false;
  Fields f;
  if (!findFields(cols, lines.empty() ? 0 : lines.front().amounts.size(), &f, why)) return false;
  if (!store.begin(why)) return false;
  if (kind == StoreKind::kWork) {
    if (!throughWork(cols, f, lines, &store, rows, why)) return false;
  } else {
    Record r;
    for (const OutputLine& l : lines) {
      compactOf(l, f, &r);
      // The account is passed as SORTBY. In the work path, SORTBY holds the account padded to 60
      // and is read back trimmed.
      if (!store.put(l.section, l.rowSeq, l.acctId, l.orgId, l.acctId, r, why)) return false;
      ++*rows;
    }
  }
  return store.commitAndRemove(why);
}

}  // namespace bench
