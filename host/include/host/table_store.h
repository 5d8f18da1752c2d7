// How the host stores a table: the flag of TableSpec.kind (host/table.h)
// that asks for a compact table.
#ifndef HOST_TABLE_STORE_H
#define HOST_TABLE_STORE_H

#include <cstdint>

namespace host {

// A flag of TableSpec.kind beside kTableStored: the table is stored
// compactly. Its rows lie in the SQL table klv_compact_<name>: its key
// fields (the segments of every key) stay SQL columns; all other fields lie
// in one column `klv_rest`, a JSON object that holds only the fields whose
// value differs from the field type's empty value (blank text, zero), under
// their field names, in their SQL forms; readers of the file take a field
// with json_extract(klv_rest, '$.NAME') (NULL where it is empty). The
// table's own name is no SQL object (a view of that name, which older files
// hold, goes when the table is created, dropped or gains fields, and
// nothing reads it). Reads, browses, filters,
// counts and deletes give what a table of one column per field gives; a
// filter condition on a field kept in `klv_rest` is tested on the record
// image. The catalogue keeps the flag in klv_tables.kind.
inline constexpr uint16_t kTableCompact = 0x0100;

}  // namespace host

#endif  // HOST_TABLE_STORE_H
