// The two-table layer: views that keep one logical record in two stored
// tables sharing key 0 (LayerKind::kTwoTable).
//
// Table 0 holds the view's key and most of its fields; table 1 starts with
// a copy of the same key-0 fields (same field indexes, same sizes) and
// holds the rest. The view's fields leave out table 1's copy of the key.
// The record images are one per table, table 1's after table 0's.
//
// The layer's record (layer_ops.h, kTwoTableLayer) hands the steps below
// to the table layer, which calls them after its own call on table 0, so every record call acts on
// both tables in turn, table 0 first, inside the caller's transaction: a failure on table 1 fails
// the operation and the record operation rolls table 0 back with it. Each step answers its `first`
// argument unchanged when it is not 0 or the view is not a two-table view, so a one-table view pays
// one test.
//
// Before table 1 is used, the key of table 0's image is copied into table
// 1's image (CopyKeyToSecond); table 1 is always positioned by key 0, never
// by whatever row its handle last stood on, so a write can never reach
// another record's second row.
//
// Statuses are the host's database statuses, reported once where they
// fail (the instance's database error report) and returned unmapped, like
// the table layer's; TwoTableFetched alone answers a mapped status (the
// fetch loop's convention).
//
// Map: key copy; open check; record steps; browse step; filter delete;
// operation adapter.
#ifndef TEMPLATE_TWO_TABLE_H
#define TEMPLATE_TWO_TABLE_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"
#include "layer_ops.h"

namespace tmpl {

// True for an instance of a two-table view.
bool IsTwoTable(const ViewInstance* v);

// --- key copy ------------------------------------------------------------------

// Copies every key-0 field of table 0's image into table 1's image: to the
// field with the same index in table 1's field list, the smaller of the two
// sizes. Nothing for other views.
void CopyKeyToSecond(ViewInstance* v);

// Copies view field n into table 1's image when it is a key-0 field of
// table 0 (the put of a key value calls it, so table 1's image always
// carries the key the user typed). Nothing for other fields or views.
void CopyKeyFieldToSecond(ViewInstance* v, int32_t n);

// --- open ---------------------------------------------------------------------------

// The open's check of table 1, after every stored table was opened and
// probed (v->tableInfo): its stored record length, field count, key count,
// key-0 segment count and name must equal the definition's (an upgraded
// table 1 is not accepted), and the definition's key 0 must be the same
// field indexes, types and sizes in both tables. A mismatch is reported
// (the database error report, status 1) and answered VIEW_TABLE_SMALLER;
// the open's failure path closes the tables. 0 for other views.
host::Status TwoTableOpen(ViewInstance* v);

// --- record steps -----------------------------------------------------------------------
// `first` is the table layer's status of its call on table 0.

// After a read of table 0: key copied, table 1 read by key 0 with the same
// lock flag. Any failure, 119 (the second row is missing) included, is
// reported as a database error.
host::Status TwoTableRead(ViewInstance* v, bool lock, host::Status first);

// After an insert into table 0: key copied, then table 1's image inserted
// (the host stamps its audit fields).
host::Status TwoTableInsert(ViewInstance* v, host::Status first);

// After an update of table 0: key copied, table 1's row positioned by key
// 0 and rewritten. A missing second row (119) is reported.
host::Status TwoTableUpdate(ViewInstance* v, host::Status first);

// After a delete from table 0: key copied, table 1's row positioned by key
// 0 and deleted. A missing second row is no error: the record is gone
// either way.
host::Status TwoTableDelete(ViewInstance* v, host::Status first);

// After unlock and empty of table 0: the same call on table 1.
host::Status TwoTableUnlock(ViewInstance* v, host::Status first);
host::Status TwoTableEmpty(ViewInstance* v, host::Status first);

// --- browse step ---------------------------------------------------------------------------

// After the fetch loop positioned or fetched a row of table 0 (its image
// holds the row): key copied, table 1 read by key 0 with the fetch's lock
// flag, so the calculated-fields hook and the filter see the whole record.
// 0, or the failure reported as a database error and mapped for the link.
host::Status TwoTableFetched(ViewInstance* v, bool lock);

// --- filter delete -------------------------------------------------------------------------

// Operation -10050 of a two-table view: deletes the records that satisfy
// `text` (nullptr: the current browse filter) from both tables. Flags bits
// 1-2 are the mode (0, 2, 4 or 6); bit 0 changes nothing here.
//   1. The delete right (text 22670), else VIEW_NO_RIGHTS.
//   2. S: the filter names only fields of table 0. K: it names only the
//      key-0 fields (the fields table 1 shares).
//   3. Refused with filter status 11 for filter operation 136 (reported,
//      nothing deleted) when K is false in mode 2. A filter naming fields
//      of table 1 (S false) deletes in every other mode what a browse with
//      it fetches.
//   4. In one transaction between RECORD_DELETING and RECORD_DELETED (info
//      -10050, extra the text): K true (and no before-delete hook): one
//      host delete per table, the filter rendered in each table's names.
//      Otherwise record by record, in key order from the first record of
//      the filter (whatever browse is in progress): each record offered to
//      the before-delete hook (a veto fails the delete), then its rows
//      deleted from both tables. Committed when the status is no error,
//      else rolled back.
//   5. The browse position is reset, the record neither located nor
//      locked, its change marks cleared.
// A filter on other fields of table 0 deletes the second rows of the same
// records, so no row of table 1 is left without its row of table 0. An
// instance of another view gets the one-table genFilterDelete (view_browse.h).
host::Status TwoTableFilterDelete(ViewInstance* v, const char* text, int32_t flags);

// --- operation adapter -----------------------------------------------------------------------

// -10050: text lpArg1, flags lField.
host::Status OpTwoTableFilterDelete(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                                    int32_t size);

}  // namespace tmpl

#endif  // TEMPLATE_TWO_TABLE_H
