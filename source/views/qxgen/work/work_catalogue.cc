// The work tables' columns and statements (work_catalogue.h).
#include "work_catalogue.h"

#include <cstring>

#include "design/output_catalogue.h"
#include "design/view_fields.h"
#include "host/table.h"

namespace qxgen::work {
namespace {

using qxdesign::OutputTable;

struct TableOrigin {
  const char* name;
  const char* view;
  OutputTable output;  // kLine .. kCube; unused for the two detail tables
};

// Entries must stand in WorkTableId order, because OriginOf reads this array by the enumerator's
// value. The five heading tables all name kHeading, so they get one column list under five
// different names.
constexpr TableOrigin kOrigins[kWorkTableCount] = {
    {"QXROWD", "QX0111", OutputTable::kLine},    {"QXCOLD", "QX0121", OutputTable::kLine},
    {"QXLINE", "QX0400", OutputTable::kLine},    {"QXHEAD", "QX0401", OutputTable::kHead},
    {"QXTTLS", "QX0405", OutputTable::kTotals},  {"QXHDR1", "QX0411", OutputTable::kHeading},
    {"QXHDR2", "QX0412", OutputTable::kHeading}, {"QXHDR3", "QX0413", OutputTable::kHeading},
    {"QXHDR4", "QX0414", OutputTable::kHeading}, {"QXHDR5", "QX0415", OutputTable::kHeading},
    {"QXCUBE", "QX0410", OutputTable::kCube},
};

// There is no range check: `t` must be one of the eleven enumerators, or the read runs past
// kOrigins.
const TableOrigin& OriginOf(WorkTableId t) { return kOrigins[static_cast<size_t>(t)]; }

// The packed zero every amount column defaults to.
constexpr const char* kPackedZero = "x'0000000000000000000c'";

// The key texts that default to n blanks, so that a row written without
// them equals a blank-padded key bound at full width.
struct BlankKey {
  WorkTableId table;
  const char* column;
};
// DefaultOf searches this list by table and name together. QXLINE ORGID of size 6 gets DEFAULT '
// ', while QXCUBE's ORGID and COLID are not listed and keep the single blank ' '.
constexpr BlankKey kBlankKeys[] = {
    {WorkTableId::kCold, "COLSETID"}, {WorkTableId::kCold, "COLID"},
    {WorkTableId::kLine, "SORTBY"},   {WorkTableId::kLine, "ORGID"},
    {WorkTableId::kLine, "ACCTID"},
};

// The run tables are every table except the two detail tables. It is their SEQNO that DefaultOf
// gives the plain 0 default.
bool IsRunTable(WorkTableId t) { return t != WorkTableId::kRowd && t != WorkTableId::kCold; }

// The kind of a host field type and size; false for a type the work
// database does not hold.
bool KindOf(uint16_t type, uint16_t size, ColumnKind* kind) {
  // Each branch sets the kind before it checks the size, so a false answer still leaves `*kind`
  // written. Text takes any non-zero size, the integers exactly 2 or 4 bytes, and a decimal only
  // kPackedBytes.
  switch (type) {
    case host::kTypeText: *kind = ColumnKind::kText; return size > 0;
    case host::kTypeInt16: *kind = ColumnKind::kInt16; return size == 2;
    case host::kTypeInt32: *kind = ColumnKind::kInt32; return size == 4;
    case host::kTypeDecimal: *kind = ColumnKind::kPacked; return size == kPackedBytes;
    default: return false;
  }
}

// QXLINE SEQNO (packed) gives "0". QXCOLD COLWIDTH (packed) gives the packed zero. QXCOLD COLID
// (text, 3) gives "'   '". QXROWD DESC (text, 255) gives "' '".
std::string DefaultOf(WorkTableId t, const std::string& name, ColumnKind kind, uint16_t size) {
  switch (kind) {
    case ColumnKind::kInt16:
    case ColumnKind::kInt32: return "0";
    // The test is by name only, so a packed SEQNO in a detail table would keep the packed zero.
    case ColumnKind::kPacked: return IsRunTable(t) && name == "SEQNO" ? "0" : kPackedZero;
    case ColumnKind::kText: break;
  }
  // Only text columns reach this loop, since the switch returns for every other kind.
  for (const BlankKey& k : kBlankKeys)
    if (k.table == t && name == k.column) return "'" + std::string(size, ' ') + "'";
  return "' '";
}

// The default is computed before `name` is moved into the result, because DefaultOf reads the
// name; swapping the two steps would pass it a moved-from string.
WorkColumn MakeColumn(WorkTableId t, std::string name, ColumnKind kind, uint16_t size) {
  std::string def = DefaultOf(t, name, kind, size);
  return {std::move(name), kind, size, std::move(def)};
}

}  // namespace

// kPacked breaks out of the switch and falls through to the DECIMAL return.
std::string WorkColumn::SqlType() const {
  switch (kind) {
    case ColumnKind::kText: return "CHAR(" + std::to_string(size) + ")";
    case ColumnKind::kInt16:
    case ColumnKind::kInt32: return "INTEGER";
    case ColumnKind::kPacked: break;
  }
  return "DECIMAL(19,0)";
}

// Every column, the last one included, is followed by ", ", which is what lets the PRIMARY KEY
// clause follow directly. Each key entry indexes `columns`, so it must be below columns.size(). An
// empty key gives "PRIMARY KEY ()".
std::string WorkTable::CreateSql() const {
  std::string sql = "CREATE TABLE " + name + "(";
  for (const WorkColumn& c : columns)
    sql += c.name + " " + c.SqlType() + " DEFAULT " + c.sqlDefault + ", ";
  sql += "PRIMARY KEY (";
  for (size_t i = 0; i < key.size(); ++i) sql += (i ? "," : "") + columns[key[i]].name;
  return sql + "));";
}

// The placeholder count equals the column count, so values are bound positionally in column order,
// with no column list.
std::string WorkTable::InsertSql() const {
  std::string sql = "INSERT INTO " + name + " VALUES (";
  for (size_t i = 0; i < columns.size(); ++i) sql += i ? ",?" : "?";
  return sql + ")";
}

std::string WorkTable::SelectRunSql() const {
  return "SELECT * FROM " + name + " WHERE SEQNO = ? ";
}

// This is a linear, exact, case-sensitive match; with duplicate names, the first one wins.
int WorkTable::Find(std::string_view n) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == n) return static_cast<int>(i);
  return -1;
}

const char* WorkTableName(WorkTableId t) { return OriginOf(t).name; }
const char* WorkTableView(WorkTableId t) { return OriginOf(t).view; }

// Columns keep the catalogue's order, and the key is simply columns 0 .. keys-1, so the catalogue
// must list its key fields first. With six keys, QXLINE gets the key {0..5}:
// SEQNO,SECTNO,ROWSEQ,SORTBY,ORGID,ACCTID.
WorkTable OutputWorkTable(WorkTableId t) {
  const TableOrigin& o = OriginOf(t);
  WorkTable out;
  out.name = o.name;
  for (const qxdesign::OutputColumn& c : qxdesign::OutputColumns(o.output)) {
    ColumnKind kind{};
    // The catalogue holds only the four kinds; a fifth would be a
    // catalogue fault caught by the work table test.
    if (!KindOf(c.type, c.size, &kind)) kind = ColumnKind::kText;
    // A field that fell back to kText keeps its catalogue size as the CHAR width.
    out.columns.push_back(MakeColumn(t, std::string(c.name), kind, c.size));
  }
  const int keys = qxdesign::OutputTableOf(o.output).keys;
  for (int i = 0; i < keys; ++i) out.key.push_back(static_cast<size_t>(i));
  return out;
}

host::Status DetailWorkTable(WorkTableId t, WorkTable* out) {
  // Any `t` other than kRowd takes QX0121's fields.
  const qxdesign::DesignViewFields v = qxdesign::FieldsOf(
      t == WorkTableId::kRowd ? qxdesign::DesignView::kRowd : qxdesign::DesignView::kCold);
  out->name = OriginOf(t).name;
  // Clearing first keeps a reused WorkTable from carrying over earlier columns or key entries.
  out->columns.clear();
  out->key.clear();
  for (const qxdesign::OutputColumn& c : v.fields) {
    ColumnKind kind{};
    // On failure, `out` keeps the columns added before the bad field.
    if (!KindOf(c.type, c.size, &kind)) return host::HOST_BAD_ARGUMENT;
    out->columns.push_back(MakeColumn(t, std::string(c.name), kind, c.size));
  }
  // The design key holds 1-based field numbers; QXCOLD's key fields 1 and 2 become column indexes
  // 0 and 1.
  for (int32_t field : v.key) out->key.push_back(static_cast<size_t>(field - 1));
  return host::VIEW_OK;
}

host::Status BuildCatalogue(WorkCatalogue* out) {
  // The output tables cannot fail. Only a detail table's status can end the loop early, leaving
  // later entries of `out` unbuilt.
  host::RunningStatus s;
  for (size_t i = 0; i < kWorkTableCount; ++i) {
    const auto t = static_cast<WorkTableId>(i);
    if (IsRunTable(t)) {
      out->tables[i] = OutputWorkTable(t);
      continue;
    }
    if (!s.Ok(DetailWorkTable(t, &out->tables[i]))) return s;
  }
  return s;
}

}  // namespace qxgen::work
