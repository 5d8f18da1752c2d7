// The header-view layer: views that own one detail view holding their
// lines (layer kind kHeaderLines). Composite 0 is the detail, handed over
// by Compose; every other composite is a lookup and never receives a
// cascaded operation.
//
// The layer keeps header and lines together:
//   - Compose checks that the detail's key extends the header's key 0
//     (segment i of the header key is segment i of the detail key, the
//     detail has at least one segment of its own) and maps each header key
//     field onto its detail key field (instance word detailLinks[field]).
//     Every value put into a mapped header field is put into the detail
//     too, so the detail stays on the current header.
//   - After an init, read, fetch or cancel the detail is cancelled (its
//     pending lines dropped) and given the header's key.
//   - Insert and update write the header row and post the detail's lines
//     (operation 25) in one transaction: a failure anywhere rolls back both
//     and leaves the header's record image, change marks and flags as they
//     were, so the write can be corrected and tried again. The header row
//     is written first: a header that cannot be written (verification,
//     duplicate key, stale record, rights) never touches the lines.
//   - Delete deletes the header's lines (a filter delete on the detail
//     naming the header's key values explicitly, never "the detail's
//     current browse") and the header row in one transaction, refused
//     before anything goes when another writer changed the header since
//     it was read. Delete all
//     empties both tables in one transaction.
//   - A filter delete on headers deletes the lines of exactly the headers
//     it deletes, in the same transaction: by one detail call when the
//     filter names only header key fields, else header by header.
//   - Dirty (operation 12) answers 1 while the header record or the
//     detail's pending lines hold unsaved changes.
//   - CopySet (set_ops.h) copies a whole set (header and lines) to a new
//     key in one transaction.
//
// A header that has no detail attached (never composed, composed with no
// view, or its detail was closed by its owner) works on its own table,
// except when it deletes: delete, delete all and a filter delete (without
// H) open the header's detail view themselves for the length of the call,
// so the lines go with their header whoever deletes it.
//
// Map: the dispatch hook; compose; key pass-down; cascades; dirty; the
// record operations; filter delete.
#ifndef TEMPLATE_HEADER_LAYER_H
#define TEMPLATE_HEADER_LAYER_H

#include <cstdint>

#include "descriptor.h"
#include "host/filter.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/status.h"
#include "host/table.h"
#include "instance.h"
#include "layer_ops.h"
#include "set_ops.h"

namespace tmpl {

// The detail composite (kDetailComposite), the header's own insert and
// update, MapOpToDetails, HeaderAfterRead, DetailsDirty and CopySet are
// declared in set_ops.h, the public face of this layer.

// The most key segments a detail key may have.
inline constexpr int32_t kMaxCmpKeySegments = 10;

// Bits of the instance-information word of a header view (-10003).
inline constexpr int32_t kInfoHeaderBit = 0x20;

// The header build's handler of operation `op` for view `d`, or nullptr
// when `d` is no header view or the template's common handler serves.
OpHandler HeaderHandler(const ViewDescriptor& d, int32_t op);

// True for an instance of a header view.
bool IsHeaderView(const ViewInstance* v);

// --- compose ---------------------------------------------------------------

// Attaches the first entry of `list` (nullptr: none) as detail composite c
// and maps the header's key onto the detail's. The previous mapping is
// dropped first. A null view detaches: 0. A detail that is the generator
// stub is attached without a mapping. The detail's key (its key 0) must
// have more segments than the header's key 0 (at most 10), and each
// shared segment the same field type: otherwise message 32715 (text 32723
// and the detail's view ID), the detail is detached again and 102 is
// answered. Once mapped, the header's current key values are passed down
// (PutCmpFields). Statuses of the detail's answers are returned as they
// come.
host::Status ComposeDetail(ViewInstance* v, int32_t c, const host::CompositeHandle* list);

// Operation 3 of a header view: ComposeDetail for composite 0, mapped for
// operation 3.
host::Status genHeaderCompose(ViewInstance* v, const host::CompositeHandle* list);

// --- key pass-down -----------------------------------------------------------

// Puts `value` (size bytes) into the detail field that mirrors header
// field `field`, without verification. 0 when the instance is no header,
// the field has no mirror or no detail is attached. The detail's status is
// mapped for operation 9.
host::Status PutCmpField(ViewInstance* v, int32_t field, const void* value, int32_t size);

// PutCmpField for every header field with its current value, in field
// order; stops at the first error.
host::Status PutCmpFields(ViewInstance* v);

// --- cascades --------------------------------------------------------------

// Deletes the lines of the header whose key the record image holds: a
// filter delete on the detail whose filter names each header key value
// (in the detail's field names). 0 without a detail or a mapping. Errors
// of rendering are reported (filter operation 137) and answered mapped.
host::Status DeleteDetailLines(ViewInstance* v);

// The cascade after the header's record was initialised (InitBodyGen): the
// detail is cancelled, then each header key field, last first, is passed
// down with its new value. 0 for views that are no header.
host::Status HeaderAfterInit(ViewInstance* v);

// --- dirty -------------------------------------------------------------------

// Operation 12: *out = the record-changed flag; when 0 and the view is a
// header, DetailsDirty (set_ops.h).
host::Status genDirty(ViewInstance* v, int32_t* out);

// --- record operations -----------------------------------------------------------

// The table part of deleting one header: its lines (DeleteDetailLines),
// then its row (DeleteBody).
host::Status HeaderDeleteBody(ViewInstance* v);

// Operation 17: the delete right, the view's before-delete hook (an error
// vetoes), then in one transaction the header's entity-tag check (a header
// another writer changed since it was read, its lines through the header
// included, is refused with VIEW_STALE_RECORD, records.h, and nothing is
// deleted), RECORD_DELETING, HeaderDeleteBody, RECORD_DELETED. Success:
// located, locked, verified 0, changes cleared.
host::Status HeaderDelete(ViewInstance* v);

// Operation -10150: the template's delete-all of the header table and
// the detail's delete all (-10150), in one transaction.
host::Status HeaderDeleteAll(ViewInstance* v);

// Operation -10050 of a header view: flags bit 0 H (headers only), bits
// 1-2 the mode (0, 2, 4, 6). The delete right first (text 22670). The
// filter is `text` or, when null, the current browse filter; it selects
// the headers a browse with it fetches, whatever fields it names (looked-up
// and calculated ones included). Refused, deleting nothing: message 32717
// (text 22670) and VIEW_REFUSED in mode 2 without H while a key other than
// key 0 is the order; filter status 11 (operation 136) in mode 2 without H
// when the filter names fields outside the current key. Otherwise in one
// transaction between RECORD_DELETING and RECORD_DELETED (info -10050,
// extra the text):
//   - H set or no detail attached: the headers only (one table call when
//     the table can test the filter and the view has no before-delete
//     hook, else header by header as a browse finds them);
//   - else header by header, each with its lines (the detail's filter
//     delete of its current header's lines).
// Committed when the status is no error. Afterwards the browse position is
// reset, the record neither located nor locked, changes cleared; the
// browse filter in force before the call is kept.
host::Status HeaderFilterDelete(ViewInstance* v, const char* text, int32_t flags);

}  // namespace tmpl

#endif  // TEMPLATE_HEADER_LAYER_H
