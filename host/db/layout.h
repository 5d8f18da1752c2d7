// A table's record layout as the host keeps it, and the catalogue that
// stores it in each database.
//
// The catalogue is three ordinary tables, readable with any SQLite client:
//   klv_tables(name, reclen, kind)        kind: 2, plus 0x100 for a compact table
//   klv_fields(tbl, idx, name, offset, size, type, decimals)
//   klv_keys(tbl, keyno, flags, segments)   segments: field indexes "0,1,2"
#ifndef HOST_DB_LAYOUT_H
#define HOST_DB_LAYOUT_H

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "host/table.h"
#include "host/table_store.h"

namespace host::db {

// The column of a compact table that holds its fields outside every key
// (no field may take the name: validName refuses the prefix klv_).
inline constexpr char kRestColumn[] = "klv_rest";
// The prefix of the SQL table of a compact table's rows.
inline constexpr char kCompactPrefix[] = "klv_compact_";

struct KeyDef {
  uint16_t flags = 0;
  std::vector<uint16_t> segments;  // field indexes
};

struct Layout {
  std::string name;  // table name, trailing blanks trimmed
  uint16_t recordLength = 0;
  uint16_t kind = kTableStored;
  std::vector<FieldEntry> fields;
  std::vector<std::string> names;  // field names, trimmed
  std::vector<KeyDef> keys;
  int audit[4] = {-1, -1, -1, -1};  // AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG field indexes

  // Where the fields lie in a row as the table layer selects it (placeColumns):
  // the SQL columns in field order, then, for a compact table, the column
  // klv_rest holding the other fields encoded (compact.h).
  std::vector<int> column;           // per field: its position in a selected row, -1 if encoded
  std::vector<uint16_t> sqlFields;   // the fields that are SQL columns, in field order
  std::vector<uint16_t> restFields;  // compact: the fields kept in klv_rest, in field order
  int restColumn = -1;               // compact: the position of klv_rest in a selected row
  std::string emptyImage;            // every field's empty value (compact tables)
  // compact: restFields as runs of fields that lie back to back in the
  // record: [first, end) indexes into restFields, bytes from offset on.
  struct Run {
    size_t first, end, offset, bytes;
  };
  std::vector<Run> restRuns;

  bool compact() const { return (kind & kTableCompact) != 0; }

  // The quoted name of the SQL table that holds the rows: the table's own
  // name, or for a compact table klv_compact_<name> (the name itself is no
  // SQL object then).
  std::string sqlTable() const;

  // The quoted SQL column of field i, or "" for a field kept in klv_rest.
  std::string sqlColumn(size_t i) const;

  // The select list of a row: the SQL columns, then klv_rest.
  std::string selectList() const;

  // Works out column, sqlFields, restFields, restColumn and emptyImage from
  // the fields, the keys and the kind.
  void placeColumns();

  // Field index by (trimmed, case-sensitive) name, or -1.
  int findField(std::string_view name) const;

  // The columns (field indexes) that order key k totally: its segments, then
  // for a key with duplicates the key-0 segments it does not contain.
  std::vector<uint16_t> orderColumns(int k) const;
  // The same into *cols, reusing its storage.
  void orderColumnsInto(int k, std::vector<uint16_t>* cols) const;

  // The table information record.
  void info(TableInfo* out) const;

  // Recomputes names and audit indexes from fields.
  void refresh();
};

// Trims a blank-padded fixed-size name.
std::string trimName(const char* p, size_t size);

// True for a name usable as a table or field name: a letter, then letters,
// digits or '_', not starting with "klv_" or "sqlite_" in any case.
bool validName(std::string_view name);

// Builds a layout from a view's host-format description and checks it:
// names valid and unique, fields inside the record, sizes usable for their
// types, key segments naming fields, key count within kMaxKeys, key-0
// segment count matching the spec. DB_BAD_LAYOUT with a reason in *why.
Status layoutFromSpec(const TableSpec* spec, const FieldEntry* fields, const uint16_t* keys,
                      Layout* out, std::string* why);

// Creates the catalogue tables when missing. Returns the engine code.
int catalogueEnsure(sqlite3* db);

// Loads table `name` from the catalogue: 0, DB_TABLE_MISSING (also when
// the file has no catalogue yet), or DB_ERROR.
Status catalogueLoad(sqlite3* db, const std::string& name, Layout* out);

// Writes (replacing) or removes a table's catalogue entry. Engine code.
int catalogueSave(sqlite3* db, const Layout& l);
int catalogueDelete(sqlite3* db, const std::string& name);

// "name" with embedded quotes doubled, for identifiers already checked by
// validName.
std::string quoteId(const std::string& name);

}  // namespace host::db

#endif  // HOST_DB_LAYOUT_H
