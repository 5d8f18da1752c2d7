// What the commands of a view built on the header and detail layers (a set
// header with its lines) use of them from the view's own code: the detail
// composite, the header's writes with its lines, the cascades to the
// lines, the pending-lines test, the copy of a whole set, and the
// numbering of new lines.
//
// A public header of the template: product views include it (and never
// header_layer.h or detail_layer.h, the layers' own headers); the layers
// include it for the declarations they implement. See CMakeLists.txt beside
// this file for the list of public headers.
#ifndef TEMPLATE_SET_OPS_H
#define TEMPLATE_SET_OPS_H

#include <cstdint>

#include "host/status.h"
#include "host/table.h"
#include "instance.h"

namespace tmpl {

// --- the detail composite (header layer) ----------------------------------------

// The detail composite of a header view (DTL_CMP_COUNT is 1).
inline constexpr int32_t kDetailComposite = 0;
inline constexpr int32_t kDetailCompositeCount = 1;

// --- writes and cascades (header layer) ------------------------------------------

// Operation 15 / 16: one transaction level of the instance around the
// template's insert (update, with its maintenance stamp) of the header row
// and the post of the detail's lines (operation 25). Committed when both
// succeeded; otherwise rolled back, and the record image, change marks,
// verified, located and locked flags are put back as they were before the
// call. VIEW_NO_MEMORY (message 32703) when the copy of the record cannot
// be made (nothing written).
host::Status HeaderInsert(ViewInstance* v);
host::Status HeaderUpdate(ViewInstance* v);

// Sends operation `op` (25 post, 26 cancel, -10150 delete all) without
// arguments to the detail; 0 when none is attached. The answer is mapped
// for `op`.
host::Status MapOpToDetails(ViewInstance* v, int32_t op);

// The cascade after a record was read or fetched: cancel, then every
// mapped field passed down.
host::Status HeaderAfterRead(ViewInstance* v);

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

#endif  // TEMPLATE_SET_OPS_H
