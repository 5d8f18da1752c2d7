// Compact table descriptions and the record layouts built from them.
//
// A host table is described once as a list of field runs: a run is one
// field, or a family of numbered fields (ACSEGVAL01..ACSEGVAL10,
// NETPERD1..NETPERD15) that share type and size. The builder lays the
// fields out without gaps in the order listed, puts the audit stamp
// (AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG) right behind the key-0 fields,
// and produces the host-format TableSpec, FieldEntry array and KeySpec word
// list that tblCreate and tblOpen take.
//
// View field numbers: a view over one of these tables numbers its fields
// from 1 in table order, without the audit stamp (viewField below).
#ifndef HOST_TABLES_LAYOUT_DEF_H
#define HOST_TABLES_LAYOUT_DEF_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/table.h"

namespace host::tables {

// One field, or a family of `count` numbered fields.
struct FieldRun {
  const char* name;    // the field's name, or the family's prefix
  uint16_t type;       // kType* code
  uint16_t size;       // bytes of one field
  uint16_t decimals;   // decimals of a packed decimal, else 0
  uint8_t count = 0;   // 0: a single field; n: members prefix1..prefixN
  uint8_t digits = 0;  // width of a member's number, zero-filled (0: as is)
};

// A key other than key 0: its flags and up to four field names.
struct KeyRun {
  uint16_t flags;
  const char* fields[4];
};

// The compact description of one stored table.
struct TableDescription {
  const char* name;                // SQL table name (at most 8 characters)
  int keyFields;                   // the first keyFields fields form key 0
  std::span<const FieldRun> runs;  // the fields in table order, audit stamp excluded
  std::span<const KeyRun> keys;    // further keys (may be empty)
};

// Field runs of common shapes.
constexpr FieldRun text(const char* n, uint16_t size) { return {n, kTypeText, size, 0}; }
constexpr FieldRun int16(const char* n) { return {n, kTypeInt16, 2, 0}; }
constexpr FieldRun date(const char* n) { return {n, kTypeDate, 5, 0}; }
constexpr FieldRun decimal(const char* n, uint16_t size, uint16_t dec) {
  return {n, kTypeDecimal, size, dec};
}
constexpr FieldRun family(FieldRun f, uint8_t count, uint8_t digits) {
  f.count = count;
  f.digits = digits;
  return f;
}

// The four audit-stamp fields every keyed table carries behind its key.
inline constexpr int kAuditFields = 4;

// A record layout in host format, built from a TableDescription.
class TableLayout {
 public:
  // Builds the layout. A description that cannot be laid out (name too
  // long, record over 65535 bytes, a key naming an unknown field) is a
  // programming error: valid() is then false and why() says what is wrong.
  explicit TableLayout(const TableDescription& def);

  bool valid() const { return why_.empty(); }
  const std::string& why() const { return why_; }

  const std::string& name() const { return name_; }
  const TableSpec& spec() const { return spec_; }
  const std::vector<FieldEntry>& fields() const { return fields_; }
  const std::vector<std::string>& names() const { return names_; }
  const std::vector<uint16_t>& keyWords() const { return keys_; }
  int keyFields() const { return keyFields_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  uint16_t recordLength() const { return spec_.recordLength; }

  // Index of the field named `name` (case-sensitive), or -1.
  int find(std::string_view name) const;

  // The field entry named `name`; the call aborts for an unknown name (a
  // layout and its users are compiled together).
  const FieldEntry& field(std::string_view name) const;

  // Table index of view field n (1-based, audit stamp skipped), or -1.
  int viewField(int n) const;

  // Number of view fields (fields without the audit stamp).
  int viewFieldCount() const { return fieldCount() - (keyFields_ > 0 ? kAuditFields : 0); }

 private:
  std::string name_;
  std::string why_;
  int keyFields_ = 0;
  TableSpec spec_{};
  std::vector<FieldEntry> fields_;
  std::vector<std::string> names_;
  std::vector<uint16_t> keys_;
};

// Member name of a family: prefix followed by number n, zero-filled to
// `digits` places ("ACSEGVAL" 1 2 -> "ACSEGVAL01", "NETPERD" 15 0 ->
// "NETPERD15").
std::string familyName(const char* prefix, int n, int digits);

}  // namespace host::tables

#endif  // HOST_TABLES_LAYOUT_DEF_H
