// The detail-view layer: views whose rows are the lines of a header (key 0
// = the header's key followed by the line number SEQNO, an int32).
//
// A detail instance keeps a line cache: two host revision lists over its
// first stored table, `outerList` over the table itself and `innerList`
// over `outerList` holding the pending inserts, updates and deletes. Reads,
// existence tests and fetches see the table through the pending changes;
// writes go into `innerList` and reach the table only when the lines are
// posted (operation 25 or -10101), which a header does inside its own write
// transaction so that header row and lines commit or roll back together.
// Cancel (26) and a change of the header key drop the pending lines.
//
// The cache is on unless the instance is opened in read-ahead mode (open
// flag 0x40, as every lookup composite is) or with open flag 0x80; without
// it the same operations read and write the table directly.
//
// Lines are numbered when a new line is generated (operation -10201): the
// new SEQNO lies between the current line and the next one of the same
// header, or 1000 after the last line. When no whole number is left
// between two lines the generation is refused (message 22680) and nothing
// is renumbered; the caller may insert the line elsewhere. An insert
// stores the line under the key it carries.
//
// Browses keep to the lines of the current header: while the order begins
// with the header key, the first key segments (the header's share) are
// fixed at the record's values. Writes test the view's rights like any
// other view (a detail carries its header's security list), so a user who
// may not change the header may not change its lines either.
//
// A post that joins a transaction of its caller (the header's write) keeps
// a log of the changes it moved into the table. If that transaction is
// rolled back afterwards, the detail learns it on its next operation (it
// asks the link how the post's transaction level ended) and puts the
// changes back into its pending lines, so a header write that failed can be corrected and
// tried again without losing the lines.
//
// Map: the dispatch hook; layer queries for other template pieces.
#ifndef TEMPLATE_DETAIL_LAYER_H
#define TEMPLATE_DETAIL_LAYER_H

#include <cstdint>

#include "descriptor.h"
#include "instance.h"
#include "layer_ops.h"
#include "set_ops.h"

namespace tmpl {

// Open flag 0x80: no line cache (the detail reads and writes the table).
inline constexpr int32_t kOpenNoLineCache = 0x80;

// The line step and the no-room message are in set_ops.h. A delete of the
// lines of no header (no header key fixed) refused:
inline constexpr int32_t kMsgNoHeaderKey = 22681;

// The detail build's handler of operation `op` for view `d`, or nullptr
// when `d` is not a detail view or the template's common handler serves.
OpHandler DetailHandler(const ViewDescriptor& d, int32_t op);

// The number of leading fields of the first stored table that record
// initialisation leaves alone: the header key fields of a detail instance
// whose order begins with the header key, else 0.
int32_t DetailKeptFields(const ViewInstance* v);

// The number of pending line changes of a detail instance (0 without a
// line cache or for another view).
int32_t DetailPendingCount(const ViewInstance* v);

}  // namespace tmpl

#endif  // TEMPLATE_DETAIL_LAYER_H
