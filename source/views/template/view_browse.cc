// Browsing a view (view_browse.h): the filter callbacks and compile,
// order, browse, fetch, filter select, filter fetch and filter count,
// release and the operation adapters. The walk of the table and the
// browse's state are in browse_walk.cc (browse_state.h), the deletes in
// browse_delete.cc.
//
// Map: filter callbacks and compile; order; browse; fetch; filter select,
// fetch and count; release; adapters.
#include "view_browse.h"

#include <cstring>
#include <string>

#include "browse_state.h"
#include "field_info.h"
#include "host/alloc.h"
#include "host/browse.h"
#include "hostmap.h"
#include "layer_ops.h"
#include "messages.h"
#include "notify.h"
#include "rights.h"
#include "view_trace.h"

namespace tmpl {
namespace {

// Besides freeing the filter, the pointer is cleared, so a later browse, FetchBody or
// BrowseRelease sees that no filter is held.
void FreeFilter(ViewInstance* v) {
  host::filterFree(static_cast<host::Filter*>(v->browseFilter));
  v->browseFilter = nullptr;
}

// The filter callbacks get the instance back through the opaque ctx that CompileViewFilter hands
// to filterCompile.
ViewInstance* Instance(void* ctx) { return static_cast<ViewInstance*>(ctx); }

// The field's blank-trimmed name.
std::string FieldName(const ViewDescriptor& d, int32_t n) {
  const host::FieldEntry& e = FieldDef(d, n);
  // The name array need not end in a NUL. The length stops at the first NUL or at the array's end,
  // and trailing blanks are then dropped, so "BIG     " gives "BIG".
  size_t len = 0;
  while (len < sizeof e.name && e.name[len] != '\0') ++len;
  while (len > 0 && e.name[len - 1] == ' ') --len;
  return std::string(e.name, len);
}

bool TableHasIt(const ViewDescriptor& d, int32_t n) {
  // A field counts as held by the table only when the view has stored tables and the field's tblNo
  // is 0.
  return d.storedTableCount > 0 && d.attrs[n].tblNo == 0;
}

}  // namespace

// --- filter callbacks and compile --------------------------------------------------------

bool FilterLookupField(void* ctx, const char* name, size_t len, host::FilterField* out) {
  const ViewDescriptor& d = *Instance(ctx)->desc;
  // Fields are walked by position, 1 to FieldCount, each mapped to its field number. The first
  // exact, case-sensitive match wins.
  for (int32_t pos = 1; pos <= FieldCount(d); ++pos) {
    const int32_t n = FieldAtPosition(d, pos);
    if (!FieldValid(d, n)) continue;
    const std::string fieldName = FieldName(d, n);
    // Comparing the sizes first keeps a name such as "BI" from matching "BIG" as a prefix.
    if (fieldName.size() != len || std::memcmp(fieldName.data(), name, len) != 0) continue;
    const host::FieldEntry& e = FieldDef(d, n);
    // No filter may test a secret field: it is refused as unknown.
    if (host::fieldIsSecret(e)) return false;
    out->id = n;
    out->type = e.type;
    out->size = e.wLength;
    out->decimals = e.decimals;
    // stored tells the filter compiler whether the table itself can test this field.
    out->stored = TableHasIt(d, n);
    return true;
  }
  // An unknown name answers false, which makes the compile fail.
  return false;
}

const void* FilterFieldValue(void* ctx, int32_t id) {
  ViewInstance* v = Instance(ctx);
  // An invalid id answers nullptr. Otherwise the value is read from the instance's current record
  // images.
  if (!FieldValid(*v->desc, id)) return nullptr;
  return FieldData(v, id, v->images);
}

bool FilterFieldName(void* ctx, int32_t id, std::string* name) {
  const ViewDescriptor& d = *Instance(ctx)->desc;
  // Only fields the table holds get a name, and false leaves *name untouched.
  if (!FieldValid(d, id) || !TableHasIt(d, id)) return false;
  *name = FieldName(d, id);
  return true;
}

host::Status CompileViewFilter(ViewInstance* v, const char* text, host::Filter** out) {
  *out = nullptr;
  host::FilterError err;
  const host::Status s = host::filterCompile(text, FilterLookupField, v, out, &err);
  // The text is traced whether the compile succeeds or fails.
  TraceFilter(v, text);
  if (s == host::VIEW_OK) return s;
  // A failure is reported against the instance with the compiler's error detail, then mapped to a
  // view status.
  return mapFilterError(kFilterOpCompile, filterCompileErrorV(v, kFilterOpCompile, s, err));
}

// --- order -------------------------------------------------------------------------------

host::Status genOrder(ViewInstance* v, int32_t k) {
  // Asking for the current key returns at once: no attribute change, no browse reset and no
  // notification.
  if (k == v->currentKey) return host::VIEW_OK;
  // Key 0 is always accepted, and other keys must be below keyCount. With 3 keys, 0 to 2 pass
  // while 3 and -1 are refused.
  if (k < 0 || (k != 0 && k >= v->keyCount)) {
    ErrorKeyIndex(v, k);
    return host::VIEW_BAD_KEY;
  }
  return OrderBody(v, 0, k);
}

host::Status OrderBody(ViewInstance* v, int32_t first, int32_t k) {
  const int32_t keys = v->desc->keyCount;
  // The order-key attribute is cleared on the old key only when that key lies in [first, first +
  // keys).
  if (v->currentKey >= first && v->currentKey < first + keys)
    SetKeyAttribs(v, v->currentKey, first, 0, kAttrOrderKey);
  // The current key and the table key switch together. The browse reset then makes the next fetch
  // start over in the new order.
  v->currentKey = static_cast<uint16_t>(k);
  v->tableKey = static_cast<uint16_t>(k);
  if (k >= first && k < first + keys) SetKeyAttribs(v, k, first, 1, kAttrOrderKey);
  BrowseReset(v);
  // Listeners hear of the new order, and their status becomes the result.
  return NotifyFire(v, host::INSTANCE_ORDER, k, 0);
}

// --- browse ------------------------------------------------------------------------------

host::Status BrowseBody(ViewInstance* v, const char* text, bool ascending) {
  BrowseState* st = browse::State(v);
  if (st == nullptr) return host::VIEW_NO_MEMORY;
  // The old filter and the table filter are dropped before compiling, so a failed browse leaves
  // nothing stale behind.
  FreeFilter(v);
  st->table.clear();
  st->evaluate = false;
  st->failed = 0;
  v->ascending = ascending ? 1 : 0;
  BrowseReset(v);
  v->locked = false;

  host::Filter* f = nullptr;
  // A null text compiles as the empty text.
  host::Status s = CompileViewFilter(v, text != nullptr ? text : "", &f);
  if (s == host::VIEW_OK) {
    bool reduced = false;
    // reduced set by TableFilterOf means the table applies only part of the filter, so each
    // fetched record must still be evaluated (st->evaluate).
    s = browse::TableFilterOf(v, f, &st->table, &reduced);
    st->evaluate = reduced;
  }
  // On failure the status is kept in st->failed. FetchBody then skips its implicit browse, and the
  // plan decides what the fetch answers.
  if (host::isError(s)) {
    host::filterFree(f);
    st->table.clear();
    st->failed = s;
    return s;
  }
  // From here the instance owns f until FreeFilter releases it.
  v->browseFilter = f;
  return s;
}

host::Status genBrowse(ViewInstance* v, const char* text, bool ascending) {
  const int32_t op = CurrentOp(v);
  int32_t info = ascending ? kFilterInfoAscending : 0;
  // PlainBrowse is omitted only when another operation (neither OP_BROWSE nor 0) calls in
  // filter-select mode. genFilterSelect with flags 0 is such a case.
  if (!(op != host::OP_BROWSE && op != 0 && v->filterSelectMode)) info |= kFilterInfoPlainBrowse;
  host::Status s = NotifyFire(v, host::INSTANCE_FILTER, info, reinterpret_cast<intptr_t>(text));
  // A listener's error stops the browse before any browse state changes.
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, BrowseBody(v, text, ascending));
  // asked is set even when BrowseBody failed, so later fetches are not refused as having no
  // browse.
  if (BrowseState* st = browse::State(v)) st->asked = true;
  // A direct browse ends filter-select mode, while one reached through filter select keeps it.
  if (op == host::OP_BROWSE || op == 0) v->filterSelectMode = false;
  return s;
}

// --- fetch -------------------------------------------------------------------------------

host::Status FetchBody(ViewInstance* v, int32_t flags) {
  BrowseState* st = browse::State(v);
  if (st == nullptr) return host::VIEW_NO_MEMORY;
  // With no filter and no recorded failure, the fetch first runs an implicit ascending browse with
  // no text.
  if (v->browseFilter == nullptr && st->failed == 0) {
    const host::Status s = BrowseBody(v, nullptr, true);
    if (host::isError(s)) return s;
  }
  browse::FetchPlan plan{};
  const host::Status s = browse::CurrentPlan(v, &plan);
  if (s != host::VIEW_OK) return s;
  // The direction is the one the last browse stored in v->ascending.
  return browse::FetchBodyGen(v, flags, plan, v->ascending != 0);
}

bool NoBrowseGiven(ViewInstance* v) {
  const BrowseState* st = v->browseState;
  // This stays true until a browse has been asked on this instance, failed or not.
  return st == nullptr || !st->asked;
}

host::Status RefuseFetchWithoutBrowse(ViewInstance* v, int32_t op) {
  ErrorNoBrowse(v, op);
  return host::VIEW_REFUSED;
}

host::Status genFetch(ViewInstance* v, bool lock) {
  const int32_t op = lock ? host::OP_FETCH_LOCK : host::OP_FETCH;
  // Rights are checked before the browse test, so a user without rights gets the rights status
  // even when no browse was given.
  const host::Status r = CheckRights(v, op);
  if (r != host::VIEW_OK) return r;
  if (NoBrowseGiven(v)) return RefuseFetchWithoutBrowse(v, op);
  int32_t flags = v->filterSelectMode ? kFetchFilterSelect : 0;
  if (lock) flags |= kFetchLock;
  return FetchBody(v, flags);
}

// --- filter select, fetch, count --------------------------------------------------------

host::Status genFilterSelect(ViewInstance* v, int32_t k, const char* text, int32_t flags) {
  // Flag bit 0x2 turns filter-select mode off, and bit 0x1 asks for ascending. So flags 1 gives
  // select mode and ascending, and flags 2 gives neither.
  v->filterSelectMode = (flags & 0x2) ? 0 : 1;
  host::Status s = genOrder(v, k);
  // An order error stops the call before the browse.
  if (host::isError(s)) return s;
  return host::mergeStatus(s, genBrowse(v, text, (flags & 0x1) != 0));
}

host::Status genFilterFetch(ViewInstance* v, int32_t flags) {
  const host::Status r = CheckRights(v, host::OP_FILTER_FETCH);
  if (r != host::VIEW_OK) return r;
  if (NoBrowseGiven(v)) return RefuseFetchWithoutBrowse(v, host::OP_FILTER_FETCH);
  // A filter fetch always skips the current record. Of the caller's flags, only the lock bit
  // passes through.
  int32_t f = kFetchSkipCurrent | (flags & kFetchLock);
  if (v->filterSelectMode) f |= kFetchFilterSelect;
  return FetchBody(v, f);
}

host::Status OperationFilter(ViewInstance* v, const char* text, host::FilterHolder* out) {
  // A given text is compiled fresh. With no text and no browse filter, the empty text is compiled.
  // Otherwise the holder gets its own copy of the browse filter.
  if (text != nullptr) return CompileViewFilter(v, text, out->out());
  if (v->browseFilter == nullptr) return CompileViewFilter(v, "", out->out());
  out->reset(host::filterCopy(static_cast<const host::Filter*>(v->browseFilter)));
  // A failed copy is reported as a filter-memory error.
  if (out->get() == nullptr)
    return mapFilterError(kFilterOpCopy,
                          filterErrorV(v, kFilterOpCopy, host::VIEW_NO_FILTER_MEMORY));
  return host::VIEW_OK;
}

host::Status genFilterCount(ViewInstance* v, const char* text, int32_t, uint32_t* count) {
  // The count is zeroed before any early return, so a failing call still leaves 0.
  if (count == nullptr) return host::VIEW_BAD_SIZE;
  *count = 0;
  // Without a ready table the count answers a mapped bad-handle error.
  if (!browse::TableReady(v))
    return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  // Without a text the browse's own filter counts, as the browse compiled
  // it for the table; a text is compiled for this count alone.
  host::FilterHolder f;
  browse::TableFilter own;
  // The plan starts out pointing at the local table filter own. The browse path below repoints
  // plan.table.
  browse::FetchPlan plan{nullptr, &own, false, false};
  host::Status s = host::VIEW_OK;
  if (text == nullptr && v->browseFilter != nullptr) {
    BrowseState* st = browse::State(v);
    if (st == nullptr) return host::VIEW_NO_MEMORY;
    // With no text and a browse filter, the table filter and evaluate flag the browse already
    // derived are reused.
    s = browse::BrowseTableFilter(v, st, &plan.table);
    if (s != host::VIEW_OK) return s;
    plan.filter = static_cast<const host::Filter*>(v->browseFilter);
    plan.evaluate = st->evaluate;
  } else {
    s = OperationFilter(v, text, &f);
    if (s != host::VIEW_OK) return s;
    s = browse::TableFilterOf(v, f.get(), &own, &plan.evaluate);
    if (s != host::VIEW_OK) return s;
    plan.filter = f.get();
  }
  uint32_t n = 0;
  // Records are counted one by one when the filter must be evaluated or the layer has pinned
  // segments. Otherwise the table counts with the bound filter.
  if (plan.evaluate || LayerPinnedSegments(v) > 0) {
    // The records a browse with this filter fetches, counted as it fetches
    // them: each tested whole with its calculated fields, a detail's kept
    // to its header's lines. The table's count under the reduced filter
    // would take in records the browse passes over.
    s = browse::CountEach(v, plan, &n);
    if (s != host::VIEW_OK) return s;
  } else {
    const host::Filter* bound = nullptr;
    s = browse::BoundFilter(v, plan.table, &bound);
    // Errors from binding the filter are mapped without a database report. Count errors are
    // reported through dbErrorV before being mapped.
    if (s != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, s);
    s = host::tblFilterCountCompiled(v->wLinkNo, v->tableHandles[0], bound, &n);
    if (s != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, dbErrorV(v, s));
  }
  *count = n;
  // A successful count resets the browse position and drops the lock, so the next fetch starts
  // from the beginning.
  BrowseReset(v);
  v->locked = false;
  return host::VIEW_OK;
}

// --- release -----------------------------------------------------------------------------

void BrowseRelease(ViewInstance* v) {
  FreeFilter(v);
  if (v->browseState != nullptr) {
    // The state is destroyed in place, its memory returned with memFree, and the pointer cleared
    // for a later browse.
    v->browseState->~BrowseState();
    host::memFree(v->browseState);
    v->browseState = nullptr;
  }
}

// --- adapters ----------------------------------------------------------------------------

host::Status OpOrder(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genOrder(v, static_cast<int32_t>(r->lParam));
}

host::Status OpBrowse(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // Only the low 16 bits of wParam pick the direction, and any nonzero value means ascending.
  return genBrowse(v, static_cast<const char*>(r->lpArg1), (r->wParam & 0xFFFF) != 0);
}

host::Status OpFetch(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genFetch(v, false);
}

host::Status OpFetchLock(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genFetch(v, true);
}

host::Status OpFilterSelect(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // lParam is the key, lpArg1 the filter text and lField the flags.
  return genFilterSelect(v, static_cast<int32_t>(r->lParam), static_cast<const char*>(r->lpArg1),
                         r->lField);
}

host::Status OpFilterFetch(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genFilterFetch(v, r->lField);
}

host::Status OpFilterCount(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // A null lpArg2 is refused before counting. Otherwise the count is copied even when the status
  // is an error, and it is then 0.
  if (r->lpArg2 == nullptr) return host::VIEW_BAD_SIZE;
  uint32_t count = 0;
  const host::Status s = genFilterCount(v, static_cast<const char*>(r->lpArg1), r->lField, &count);
  std::memcpy(r->lpArg2, &count, sizeof count);
  return s;
}

host::Status OpDeleteAll(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genDeleteAll(v);
}

host::Status OpFilterDelete(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // lpArg1 is the filter text, and lField is passed on as genFilterDelete's third argument.
  return genFilterDelete(v, static_cast<const char*>(r->lpArg1), r->lField);
}

}  // namespace tmpl
