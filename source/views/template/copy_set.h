// What a view built on the header and detail layers (a set header with its
// lines) uses of them from its own code: the copy of a whole set, the
// pending-lines test, and the numbering of new lines.
//
// A public header of the template: product views include it (and never
// header_layer.h or detail_layer.h, the layers' own headers); the layers
// include it for the declarations they implement. See CMakeLists.txt beside
// this file for the list of public headers.
#ifndef TEMPLATE_COPY_SET_H
#define TEMPLATE_COPY_SET_H

#include <cstdint>

#include "host/status.h"
#include "host/table.h"
#include "instance.h"

namespace tmpl {

// --- line numbers (detail layer) ------------------------------------------------

// Step of the line numbers given to new lines.
inline constexpr int32_t kLineStep = 1000;

// Message: no room for a new line after line %s.
inline constexpr int32_t kMsgNoLineRoom = 22680;

// --- dirty (header layer) ----------------------------------------------------------

// *out = 1 when the detail answers pseudo-field 999999996 (unposted lines)
// with a value other than 0, else 0. The detail's error is returned.
host::Status DetailsDirty(ViewInstance* v, int32_t* out);

// --- copy of a set (header layer) -------------------------------------------------

// What CopySet needs to know of a header view and its lines.
struct CopySetSpec {
  int32_t keyField;                    // header view field holding the set key (key 0)
  int32_t copyToField;                 // view field holding the target key (same size)
  const host::TableSpec* detailTable;  // the lines' table; key 0 starts with the set key
  int32_t existsMessage;               // message number: the target set exists
  int32_t blankMessage;                // message number: the target key is blank
};

// Copies the set whose key the record image holds (header row and every
// line) to the key in spec.copyToField, in one transaction on the
// instance's link: the target must not exist (message existsMessage,
// severity 3, status 1) and must not be blank (blankMessage, status 1); a
// blank source copies nothing (0). The source header must exist (119
// reported otherwise). Rows are copied field for field, with the target
// key; the host stamps each inserted row. Buffers have the stored record
// length of each table. Any failure rolls the whole copy back (reported,
// answered mapped). Success clears the record-changed flag.
host::Status CopySet(ViewInstance* v, const CopySetSpec& spec);

}  // namespace tmpl

#endif  // TEMPLATE_COPY_SET_H
