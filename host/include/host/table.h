// Host tables: the fixed-layout definition records that cross the host
// boundary, and the calls that create, drop, describe, extend, open and
// close a table on a database link.
//
// A view describes each of its tables with a TableSpec, one FieldEntry per
// field and a KeySpec list, laid out byte for byte as below; the host keeps
// the same description in the catalogue of the database so that it can
// build record images from rows and answer the size check at open. In SQL a
// table is a table of the same name (trailing blanks trimmed) with one
// column per field; key 0 is the primary key, every other key an index.
//
// Record images are packed without gaps: a field sits at its offset with
// wLength bytes. Never cast a pointer into an image; copy with memcpy.
#ifndef HOST_TABLE_H
#define HOST_TABLE_H

#include <cstddef>
#include <cstdint>

#include "host/link.h"
#include "host/status.h"

namespace host {

// Field type codes (FieldEntry.type).
inline constexpr uint16_t kTypeText = 1;     // blank-padded characters; a NUL ends early
inline constexpr uint16_t kTypeBytes = 2;    // size 1: small unsigned number; else digit chars
inline constexpr uint16_t kTypeDate = 3;     // packed yyyymmdd, 0 = no date
inline constexpr uint16_t kTypeTime = 4;     // packed hhmmsscc
inline constexpr uint16_t kTypeReal = 5;     // 8-byte IEEE double
inline constexpr uint16_t kTypeDecimal = 6;  // packed decimal, decimals beside it
inline constexpr uint16_t kTypeInt16 = 7;    // signed, little-endian
inline constexpr uint16_t kTypeInt32 = 8;    // signed, little-endian
inline constexpr uint16_t kTypeBool = 9;     // 2 bytes, 0 false, non-zero true
inline constexpr uint16_t kTypeInt64 = 10;   // signed, little-endian (newer build only)

// A secret text field: FieldEntry.decimals of a kTypeText field carries
// this bit. The table layer seals the field's text under the installation's
// key (host/crypto.h) on every insert and update, so the stored column holds
// only the sealed text (longer than the field, which the column takes
// whole), and opens it again when a row becomes a record image; the field
// keeps its size and type for callers. A filter naming a secret field is
// refused, and no key may hold one, so no filter, count or order can tell
// anything about the value. A text that does not open reads as blanks.
inline constexpr uint16_t kFieldSecret = 0x8000;

#pragma pack(push, 1)

// A table's description (20 bytes).
struct TableSpec {
  char name[8];           // table name, blank-padded; blanks for a calculated table
  uint16_t recordLength;  // bytes of one record image
  uint16_t fieldCount;
  uint16_t keyCount;
  uint16_t kind;          // 2 a table with a record of its own, 0 calculated
  uint16_t key0Segments;  // segments of key 0 (0 without keys)
  uint16_t reserved;      // 0
};

// One field of a table (18 bytes), in table order.
struct FieldEntry {
  char name[10];      // field name, blank-padded
  uint16_t offset;    // byte offset in the record image
  uint16_t wLength;   // size in bytes
  uint16_t type;      // kType* code
  uint16_t decimals;  // decimals of a packed decimal, else 0
};

// The head of one key in a KeySpec list. The list is a sequence of u16
// words: per key its flags, its segment count, then one word per segment
// holding the index of the segment's field in the FieldEntry array.
struct KeySpecHead {
  uint16_t flags;  // kKeyDuplicates or 0
  uint16_t segmentCount;
};

// The table information the host fills at open (18 bytes).
struct TableInfo {
  char name[8];           // table name, blank-padded
  uint16_t recordLength;  // stored record length (may exceed the definition)
  uint16_t fieldCount;
  uint16_t keyCount;
  uint16_t reserved;  // 0
  uint16_t key0Segments;
};

#pragma pack(pop)

// True for a secret text field (kFieldSecret).
inline bool fieldIsSecret(const FieldEntry& f) {
  return f.type == kTypeText && (f.decimals & kFieldSecret) != 0;
}

static_assert(sizeof(TableSpec) == 20, "TableSpec is 20 bytes");
static_assert(sizeof(FieldEntry) == 18, "FieldEntry is 18 bytes");
static_assert(sizeof(KeySpecHead) == 4, "KeySpec head is 4 bytes");
static_assert(sizeof(TableInfo) == 18, "table information is 18 bytes");
static_assert(offsetof(TableSpec, recordLength) == 8 && offsetof(TableSpec, key0Segments) == 16,
              "TableSpec layout");
static_assert(offsetof(FieldEntry, offset) == 10 && offsetof(FieldEntry, decimals) == 16,
              "FieldEntry layout");
static_assert(offsetof(TableInfo, key0Segments) == 16, "TableInfo layout");

// Key flags.
inline constexpr uint16_t kKeyDuplicates = 2;  // the key is not unique

// TableSpec.kind values.
inline constexpr uint16_t kTableStored = 2;
inline constexpr uint16_t kTableCalculated = 0;

// Most keys a table may have, and most segments of one key.
inline constexpr int kMaxKeys = 16;
inline constexpr int kMaxKeySegments = 16;

using TableHandle = uint16_t;  // 0 is never a valid handle

// Creates a table on the link from a view's description: the SQL table
// (one column per field, key 0 as primary key, other keys as indexes, a key
// flagged kKeyDuplicates as a non-unique index) and its catalogue entry, in
// one step: on failure nothing is left behind. `keys` is the KeySpec word
// list (spec->keyCount keys). Tables without keys are refused.
// Statuses: 0; DB_TABLE_EXISTS; DB_BAD_LAYOUT (description inconsistent;
// reason in the link's last error); DB_LOCKED; DB_ERROR; DB_REFUSED;
// HOST_BAD_HANDLE for an unknown link.
Status tblCreate(LinkId link, const TableSpec* spec, const FieldEntry* fields,
                 const uint16_t* keys);

// Drops a table and its catalogue entry (every open handle on it is
// closed). By spec or by name (trailing blanks ignored). 0,
// DB_TABLE_MISSING when there is no such table, DB_LOCKED, DB_ERROR.
Status tblDrop(LinkId link, const TableSpec* spec);
Status tblDropByName(LinkId link, const char* name);

// Table information of the stored table named in `spec` (only the name is
// read). 0 and *info filled; DB_TABLE_MISSING (133) when the table does not
// exist (*info blanks and zeros); DB_ERROR.
Status tblProbe(LinkId link, const TableSpec* spec, TableInfo* info);

// Adds `count` fields to stored table `table`. Each entry's offset is its
// offset in the new record: existing fields at or after it move up by its
// size, and the record grows by the sizes added. The new columns hold the
// type's empty value in every row. `anchor` must name an existing field
// (it is checked, not used for placement). Key segments keep naming the
// same fields. All or nothing. 0, DB_TABLE_MISSING, DB_BAD_LAYOUT (name
// taken, bad offset or type, unknown anchor), DB_LOCKED, DB_ERROR.
Status tblAddFields(LinkId link, const char* table, int count, const FieldEntry* fields,
                    const char* anchor);

// Gives integer field `field` of stored table `table` the wider integer
// type `type` (kTypeInt16 to kTypeInt32 or kTypeInt64, kTypeInt32 to
// kTypeInt64): the field takes the type's size, the fields after it move
// up by the bytes added and the record grows by them. Only the record
// layout changes: the column holds the same INTEGER in every row, so each
// stored value reads as it did. Key segments keep naming the same fields.
// 0 also when the field has that type already. DB_TABLE_MISSING,
// DB_BAD_LAYOUT (no such field, not an integer, a narrower type, a compact
// table), DB_LOCKED, DB_ERROR.
Status tblWidenField(LinkId link, const char* table, const char* field, uint16_t type);

// Opens a handle on the stored table named in `spec`. The stored table
// must be at least as large as `spec` describes: a smaller record, fewer
// fields or keys, or a different key-0 segment count answers
// VIEW_TABLE_SMALLER (1) and opens nothing. `flags` is reserved (0).
// Statuses: 0 (*out set), DB_TABLE_MISSING, VIEW_TABLE_SMALLER, DB_ERROR,
// HOST_BAD_HANDLE.
Status tblOpen(LinkId link, const TableSpec* spec, uint16_t flags, TableHandle* out);

// Closes a handle (its cached statements are released). HOST_BAD_HANDLE
// for an unknown handle or one of another link.
Status tblClose(LinkId link, TableHandle h);

// The stored description behind a handle: information record, field
// array and key words (any pointer may be nullptr; arrays must have room
// for info.fieldCount entries and the key words). HOST_BAD_HANDLE.
Status tblInfo(LinkId link, TableHandle h, TableInfo* info);
Status tblFields(LinkId link, TableHandle h, FieldEntry* fields, uint16_t capacity,
                 uint16_t* count);

}  // namespace host

#endif  // HOST_TABLE_H
