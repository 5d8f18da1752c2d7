// Browsing a view: key order, browse filters, fetches in both directions,
// filter selections and fetches, and counting and deleting by filter.
//
// A filter text names the view's fields. It is compiled once per browse by
// the host's filter engine through the callbacks below, which resolve a
// name to its view field (number, type, size, decimals) and give a field's
// value in the current record. For the table it is carried over to the
// first stored table's fields by name once per browse (tblBindFilter, no
// text written) and handed compiled to the host's browse, which pushes it
// down and walks the table in the key order of the current key under it;
// the browse's fetches, filter count and filter delete reuse it. A
// filter that names calculated fields (or fields of another table) is
// reduced first: its conditions on those fields are relaxed, the reduced
// filter goes to the table, and every record the table delivers is filled
// by the view's calculated-fields hook and tested against the whole filter.
// Either way a fetch delivers exactly the records that satisfy the filter.
//
// Browse state of the instance: fetchPositioned is the started flag (a
// record of the current browse was delivered), firstFetch is set until
// then and again when the browse ends, ascending the direction,
// browseFilter the compiled filter, and browseState (this layer's own
// block) the table filter, whether records are re-tested, and the read-ahead
// block. Browse, order change, read, insert, a put into a key field of the
// current order and filter count all reset the position (fetchPositioned
// 0, firstFetch 1): the next fetch starts over at the first record of the
// filter in the browse's direction.
//
// Read-ahead (open flag 0x40) fetches the records block by block (the
// instance's read-ahead capacity) and hands them out one by one; it
// delivers the same records as a plain browse. A record delivered from a
// block is located but not locked, so an update or delete re-positions on
// its key first.
//
// Map: filter operation codes and fetch flags; filter callbacks; order;
// browse; fetch; filter select, fetch, count and delete; release; adapters.
#ifndef TEMPLATE_VIEW_BROWSE_H
#define TEMPLATE_VIEW_BROWSE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "descriptor.h"
#include "host/filter.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Filter operation codes: the detail of a filter error report and the
// operation rvMapFilterErrorToExtended maps for.
inline constexpr int32_t kFilterOpCompile = 128;
inline constexpr int32_t kFilterOpSetKey = 129;
inline constexpr int32_t kFilterOpEvaluate = 131;
inline constexpr int32_t kFilterOpBegin = 132;
inline constexpr int32_t kFilterOpCopy = 135;
inline constexpr int32_t kFilterOpRefused = 136;
inline constexpr int32_t kFilterOpRender = 137;
inline constexpr int32_t kFilterOpRenderKeys = 144;

// Fetch flags (FetchBody).
inline constexpr int32_t kFetchLock = 0x1;          // lock the fetched record
inline constexpr int32_t kFetchFilterSelect = 0x2;  // in filter-select mode
inline constexpr int32_t kFetchSkipCurrent = 0x4;   // skip the record the caller stood on

// INSTANCE_FILTER info bits.
inline constexpr int32_t kFilterInfoAscending = 0x1;
inline constexpr int32_t kFilterInfoPlainBrowse = 0x2;

// Filter delete flags (lField of -10050): bit 0 header, bits 1-2 the mode.
inline constexpr int32_t kFilterDeleteModeMask = 0x6;
inline constexpr int32_t kFilterDeleteRecordByRecord = 0x4;

// --- filter callbacks ----------------------------------------------------------
// `ctx` is the ViewInstance. They stand for the field-count, field-name,
// field-type, get and name-only callbacks of the filter compiler.

// Resolves `len` characters at `name` (exact case) to the view field of
// that name: its number, type, size and decimals; `stored` is true only for
// a field of the first stored table (the fields the table can test).
bool FilterLookupField(void* ctx, const char* name, size_t len, host::FilterField* out);

// The address of view field `id` in the current record images, or nullptr
// for a number outside the view.
const void* FilterFieldValue(void* ctx, int32_t id);

// The first stored table's column name of view field `id` (trailing
// blanks removed); false for a field that is not in that table.
bool FilterFieldName(void* ctx, int32_t id, std::string* name);

// Compiles `text` (nullptr: the empty filter) against the view's fields.
// 0 and *out set (the caller frees it with host::filterFree), or the
// compile status after one filter error report for the instance (filter
// operation 128), mapped; *out nullptr.
host::Status CompileViewFilter(ViewInstance* v, const char* text, host::Filter** out);

// The filter of a count or delete: `text` compiled, or a copy of the
// current browse filter when text is null (none: the empty filter). Errors
// are reported and answered mapped.
host::Status OperationFilter(ViewInstance* v, const char* text, host::FilterHolder* out);

// --- order --------------------------------------------------------------------

// Operation 21: key k becomes the order. k equal to the current key: 0,
// nothing else. k negative, or not 0 and not below the key count the host
// reported: message 32700, VIEW_BAD_KEY. Else OrderBody(v, 0, k).
host::Status genOrder(ViewInstance* v, int32_t k);

// The order change: the 0x008 attribute bit moves from the old key's
// fields to key k's, the current key and the key of table calls become k,
// the browse position is reset, INSTANCE_ORDER (info k) is fired and its
// status answered.
host::Status OrderBody(ViewInstance* v, int32_t first, int32_t k);

// --- browse ------------------------------------------------------------------

// Operation 18: INSTANCE_FILTER (info: bit 0 ascending, bit 1 unless a
// filter selection is in progress; extra: the text), whose error ends the
// browse; then the old filter is released and BrowseBody runs, and the
// instance counts as browsed (NoBrowseGiven) whether its filter compiled
// or not; a plain browse (operation 18, or outside a call) ends
// filter-select mode.
host::Status genBrowse(ViewInstance* v, const char* text, bool ascending);

// Compiles `text` as the browse filter and prepares the table text.
// Resets the position and the lock. A filter that does not compile is
// reported once (filter operation 128) and answered mapped; the browse
// then has no filter and every fetch answers that status again without a
// new report, until the next browse.
host::Status BrowseBody(ViewInstance* v, const char* text, bool ascending);

// BrowseReset (instance.h) resets the browse position.

// --- fetch ------------------------------------------------------------------------

// Operations 19 and 33: the read right (else message 32708 with text 32739
// or 32753, VIEW_NO_RIGHTS), then FetchBody with kFetchFilterSelect in
// filter-select mode, plus kFetchLock for 33. An instance that no browse
// (or filter selection) came before is refused (RefuseFetchWithoutBrowse):
// nothing says which records to walk, and a delete after such a fetch
// would remove a record nobody named.
host::Status genFetch(ViewInstance* v, bool lock);

// Whether no client ever asked the instance for a browse (operation 18 or
// a filter selection; genBrowse marks it): the unfiltered browse the open
// sets up is the walk's starting state, not a browse anyone gave.
bool NoBrowseGiven(ViewInstance* v);

// The refusal of fetch operation `op` (19, 33 or -10051) on an instance
// without a browse: message 32780 naming the operation, VIEW_REFUSED.
host::Status RefuseFetchWithoutBrowse(ViewInstance* v, int32_t op);

// Delivers the next record of the browse that satisfies its filter.
// Success: the record in the images, calculated fields filled,
// RECORD_RETRIEVED (info: the current operation), changed marks cleared,
// verified 0, located 1, locked 1 (0 from a read-ahead block),
// filter-select mode off, the position started. With kFetchSkipCurrent a
// record whose key equals the record current before the fetch is passed
// over when the instance held it locked. Failure: the images are as they
// were before the fetch (change marks too); VIEW_END (1021) when no record
// is left (again on later fetches, until the position is reset), else the
// mapped status of the failing step (reported there).
host::Status FetchBody(ViewInstance* v, int32_t flags);

// --- filter operations -----------------------------------------------------------

// Operation -10052: filter-select mode on unless flags bit 1, genOrder(k),
// then genBrowse(text, flags bit 0); the statuses merged.
host::Status genFilterSelect(ViewInstance* v, int32_t k, const char* text, int32_t flags);

// Operation -10051: the read right (text 22669), the refusal of a fetch
// without a browse, then FetchBody with kFetchSkipCurrent,
// kFetchFilterSelect in filter-select mode and flags bit 0 as kFetchLock.
host::Status genFilterFetch(ViewInstance* v, int32_t flags);

// Operation -10053: counts the records that satisfy `text` (nullptr: the
// current browse filter) into *count: exactly the records a browse with
// that filter fetches. A filter the table can test whole is counted by the
// table in one call; one that names fields the table cannot test (looked
// up or calculated), and any filter of a layer that keeps its walks to
// some key segments (a detail's header), is counted by walking the records
// as a fetch does (browse_state.h CountEach). Success resets the position
// and the lock; the record image stays. Errors are reported once and
// answered mapped (*count 0).
host::Status genFilterCount(ViewInstance* v, const char* text, int32_t flags, uint32_t* count);

// Operation -10050 for views without composites: deletes the records that
// satisfy `text` (nullptr: the current browse filter): exactly the records
// a browse with that filter fetches, in every mode (flags bits 1-2). The
// delete right first (text 22670). A filter on fields the table can test
// is one host delete; one that names fields the table cannot test (looked
// up or calculated), any filter of a layer that keeps its walks to some
// key segments (a detail's header), and any filter of a view with a
// before-delete hook are deleted record by record as a fetch walks them,
// each record offered to the hook first; a veto fails the whole delete. The deletes run in one
// transaction between RECORD_DELETING and RECORD_DELETED (info -10050,
// extra the text), committed when the status is no error and rolled back
// otherwise. Afterwards the position is reset and the record is neither
// located nor locked.
host::Status genFilterDelete(ViewInstance* v, const char* text, int32_t flags);

// The one-call delete every layer's filter delete uses for its own stored
// rows: the rows of the first stored table that `f` selects (`f` names
// stored fields only; nullptr or empty: every row), through the filter
// bound to the table once. 0, or the table's error reported and mapped for
// the link.
host::Status DeleteRowsByFilter(ViewInstance* v, const host::Filter* f);

// The refusal of a filter delete whose filter the requested mode cannot
// run: reported as FILTER_REFUSED (filter operation kFilterOpRefused) and
// answered mapped.
host::Status RefuseFilterDelete(ViewInstance* v);

// Operation -10150: RECORD_DELETING, every record of the table in one host
// call, RECORD_DELETED, in one transaction, committed when the status is
// no error. The record image and the browse state are left as they were.
// A view with a before-delete hook has its records deleted one by one
// (DeleteEachRecord) instead. It sits here rather than beside the single
// record operations (records.h) because it walks the table with the
// browse, which itself deletes through records.h.
host::Status genDeleteAll(ViewInstance* v);

// Delete-all of a view with a before-delete hook: every record, one by one,
// offered to the hook first; the first veto ends the walk with its status.
// The caller holds the transaction and rolls it back on an error, so a veto
// refuses the whole delete. Afterwards the position is reset.
host::Status DeleteEachRecord(ViewInstance* v);

// --- release ----------------------------------------------------------------------

// Frees the browse filter and the browse layer's state (close).
void BrowseRelease(ViewInstance* v);

// --- adapters -----------------------------------------------------------------------
// 21: key lParam. 18: text lpArg1, ascending low 16 bits of wParam. 19, 33.
// -10052: key lParam, text lpArg1, flags lField. -10051: flags lField.
// -10053: text lpArg1, flags lField, count out lpArg2 (32-bit).
// -10050: text lpArg1, flags lField.
host::Status OpOrder(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpBrowse(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpFetch(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpFetchLock(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpFilterSelect(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                            int32_t);
host::Status OpFilterFetch(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpFilterCount(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpDeleteAll(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpFilterDelete(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                            int32_t);

}  // namespace tmpl

#endif  // TEMPLATE_VIEW_BROWSE_H
