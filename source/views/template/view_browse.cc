// Browsing a view (view_browse.h).
//
// Map: the browse layer's state; filter callbacks and compile; table
// filters; the table steps (plain and read-ahead); FetchBodyGen; order;
// browse; fetch; filter select, fetch, count, delete; release; adapters.
#include "view_browse.h"

#include <cstring>
#include <new>
#include <utility>

#include "field_access.h"
#include "field_info.h"
#include "filter_delete.h"
#include "host/alloc.h"
#include "host/browse.h"
#include "host/filter_range.h"
#include "hostmap.h"
#include "init_verify.h"
#include "layer_ops.h"
#include "messages.h"
#include "notify.h"
#include "records.h"
#include "rights.h"
#include "table_layer.h"
#include "view_trace.h"

namespace tmpl {
namespace {

// Key ranges: a filter that leaves the first segment of the order key it
// does not fix several disjoint intervals ("CODE <= \"C03\" OR CODE >=
// \"C10\"", host/filter_range.h) is walked range by range in the
// browse's direction: each range's table walk runs under the filter
// narrowed to that range (filterRangeStart), and the end of one starts the
// next (filterNextRange), so that the table seeks each range instead of
// reading between them. The walk that starts a read-ahead fetch in
// filter-select mode (kFetchFilterSelect: the fetches of a filter
// selection until its first record) reads every range in one walk under
// the whole filter instead, its blocks holding records of several ranges,
// each as it was when its block was read; that walk ends with the filter,
// not with its first range. Either way every matching record comes once,
// in key order.
constexpr int32_t kFilterOpRangeStart = 140;  // filter operation: range start
constexpr int32_t kFilterOpNextRange = 141;   // filter operation: next range

// --- the browse layer's state ---------------------------------------------------

// A view filter as the first stored table takes it: reduced when it names
// fields the table cannot test, then carried over to the table's own
// fields (tblBindFilter) at the first table call that needs it, and kept
// for every later call on that table handle. No text is written for the
// table: the host gets the compiled filter.
struct TableFilter {
  const host::Filter* source = nullptr;  // the view filter this was made for
  host::FilterHolder reduced;            // its reduction, when it has one
  host::FilterHolder bound;              // on the table's fields, once made
  host::LinkId link = 0;                 // the table `bound` was made for
  host::TableHandle handle = 0;

  void clear() {
    source = nullptr;
    reduced.reset(nullptr);
    bound.reset(nullptr);
    link = 0;
    handle = 0;
  }
};

}  // namespace

struct BrowseState {
  TableFilter table;        // the browse filter for the first stored table
  bool evaluate = false;    // the filter was reduced: test every record
  host::Status failed = 0;  // the last browse's filter did not compile (mapped status)
  // Read-ahead block.
  uint16_t blockCount = 0;  // records in the block
  uint16_t blockNext = 0;   // next record to hand out
  bool blockLast = false;   // the table ran out with this block
  // Key ranges of the table walk: the number the filter has on the order
  // key when it has several (0: one walk under the whole filter) and the
  // position of the range being walked.
  uint16_t rangeCount = 0;
  uint16_t range = 0;
};

namespace {

// The instance's state, made on first use. nullptr after message 32703
// when memory runs out.
BrowseState* State(ViewInstance* v) {
  if (v->browseState != nullptr) return v->browseState;
  void* block = host::memAlloc(sizeof(BrowseState));
  if (block == nullptr) {
    ErrorNoMemory(v, TextArg::Number(OpText(CurrentOp(v))));
    return nullptr;
  }
  v->browseState = new (block) BrowseState();
  return v->browseState;
}

void FreeFilter(ViewInstance* v) {
  host::filterFree(static_cast<host::Filter*>(v->browseFilter));
  v->browseFilter = nullptr;
}

// What a fetch walks with: the compiled filter, its table filter, whether
// every record must be tested (a reduced table filter), and whether the
// walk may read ahead in blocks (in read-ahead mode).
struct FetchPlan {
  const host::Filter* filter;
  TableFilter* table;
  bool evaluate;
  bool blocks;
};

ViewInstance* Instance(void* ctx) { return static_cast<ViewInstance*>(ctx); }

// The field's blank-trimmed name.
std::string FieldName(const ViewDescriptor& d, int32_t n) {
  const host::FieldEntry& e = FieldDef(d, n);
  size_t len = 0;
  while (len < sizeof e.name && e.name[len] != '\0') ++len;
  while (len > 0 && e.name[len - 1] == ' ') --len;
  return std::string(e.name, len);
}

bool TableHasIt(const ViewDescriptor& d, int32_t n) {
  return d.storedTableCount > 0 && d.attrs[n].tblNo == 0;
}

}  // namespace

// --- filter callbacks and compile -------------------------------------------------

bool FilterLookupField(void* ctx, const char* name, size_t len, host::FilterField* out) {
  const ViewDescriptor& d = *Instance(ctx)->desc;
  for (int32_t pos = 1; pos <= FieldCount(d); ++pos) {
    const int32_t n = FieldAtPosition(d, pos);
    if (!FieldValid(d, n)) continue;
    const std::string fieldName = FieldName(d, n);
    if (fieldName.size() != len || std::memcmp(fieldName.data(), name, len) != 0) continue;
    const host::FieldEntry& e = FieldDef(d, n);
    // No filter may test a secret field: it is refused as unknown.
    if (host::fieldIsSecret(e)) return false;
    out->id = n;
    out->type = e.type;
    out->size = e.wLength;
    out->decimals = e.decimals;
    out->stored = TableHasIt(d, n);
    return true;
  }
  return false;
}

const void* FilterFieldValue(void* ctx, int32_t id) {
  ViewInstance* v = Instance(ctx);
  if (!FieldValid(*v->desc, id)) return nullptr;
  return FieldData(v, id, v->images);
}

bool FilterFieldName(void* ctx, int32_t id, std::string* name) {
  const ViewDescriptor& d = *Instance(ctx)->desc;
  if (!FieldValid(d, id) || !TableHasIt(d, id)) return false;
  *name = FieldName(d, id);
  return true;
}

host::Status CompileViewFilter(ViewInstance* v, const char* text, host::Filter** out) {
  *out = nullptr;
  host::FilterError err;
  const host::Status s = host::filterCompile(text, FilterLookupField, v, out, &err);
  TraceFilter(v, text);
  if (s == host::VIEW_OK) return s;
  return mapFilterError(kFilterOpCompile, filterErrorV(v, kFilterOpCompile, s));
}

namespace {

// --- table filters -------------------------------------------------------------------

// Makes *t the table filter of `f`: empty for an empty filter, the filter
// itself when the table can test all of it, else its reduction (*reduced
// set). A memory error is reported (operation 135) and answered mapped.
host::Status TableFilterOf(ViewInstance* v, const host::Filter* f, TableFilter* t, bool* reduced) {
  t->clear();
  *reduced = false;
  t->source = f;
  if (f == nullptr || host::filterIsEmpty(f) || host::filterRefersOnlyStored(f))
    return host::VIEW_OK;
  t->reduced.reset(host::filterReduce(f));
  if (t->reduced.get() == nullptr) {
    t->source = nullptr;
    return mapFilterError(kFilterOpCopy,
                          filterErrorV(v, kFilterOpCopy, host::VIEW_NO_FILTER_MEMORY));
  }
  *reduced = true;
  return host::VIEW_OK;
}

// The filter of `t` on the first stored table's fields into *out (nullptr
// for none), made on first use and kept while the table handle stays the
// same. 0, or the table's filter error reported for the link (not mapped).
host::Status BoundFilter(ViewInstance* v, TableFilter* t, const host::Filter** out) {
  *out = nullptr;
  const host::Filter* f = t->reduced.get() != nullptr ? t->reduced.get() : t->source;
  if (f == nullptr || host::filterIsEmpty(f)) return host::VIEW_OK;
  if (t->bound.get() == nullptr || t->link != v->wLinkNo || t->handle != v->tableHandles[0]) {
    t->bound.reset(nullptr);
    const host::Status s = host::tblBindFilter(v->wLinkNo, v->tableHandles[0], f, FilterFieldName,
                                               v, t->bound.out(), nullptr);
    if (s != host::VIEW_OK) return dbErrorV(v, s);
    t->link = v->wLinkNo;
    t->handle = v->tableHandles[0];
  }
  *out = t->bound.get();
  return host::VIEW_OK;
}

// --- the table steps ------------------------------------------------------------------

bool TableReady(const ViewInstance* v) {
  return v->desc->storedTableCount > 0 && v->tableOpen[0] != 0;
}

// A table status as the fetch loop sees it: 0 and 121 pass, anything else
// is reported for the link.
host::Status TableStatus(ViewInstance* v, host::Status s) {
  if (s == host::VIEW_OK || s == host::DB_END_OF_TABLE) return s;
  return dbErrorV(v, s);
}

// The next record of a read-ahead block into the first image; a new block
// when this one is used up. 0 or 121 or a reported error.
host::Status NextFromBlock(ViewInstance* v, BrowseState* st) {
  if (st->blockNext >= st->blockCount) {
    if (st->blockLast) return host::DB_END_OF_TABLE;
    uint16_t count = 0;
    const host::Status s = host::tblReadBlock(v->wLinkNo, v->tableHandles[0], v->readAheadBuffer,
                                              v->readAheadCapacity, v->readAheadRecordSize, &count);
    if (s != host::VIEW_OK && s != host::DB_END_OF_TABLE) return dbErrorV(v, s);
    st->blockCount = count;
    st->blockNext = 0;
    st->blockLast = s == host::DB_END_OF_TABLE;
    if (count == 0) return host::DB_END_OF_TABLE;
  }
  const size_t size = v->readAheadRecordSize;
  const size_t copy = size < v->imageLength[0] ? size : v->imageLength[0];
  std::memcpy(v->images[0], v->readAheadBuffer + static_cast<size_t>(st->blockNext) * size, copy);
  ++st->blockNext;
  return host::VIEW_OK;
}

// The segments of the first stored table's key `key` as the field ids of
// its bound filters (field index + 1), at most kMaxKeySegments; 0 when the
// table has no such key.
int TableKeySegments(const ViewInstance* v, uint16_t key, int32_t* ids) {
  const TableDef& t = v->desc->tables[0];
  size_t at = 0;
  for (uint16_t k = 0; t.keySpec != nullptr && at + 2 <= t.keySpecWords; ++k) {
    const uint16_t count = t.keySpec[at + 1];
    if (at + 2 + count > t.keySpecWords) return 0;
    if (k == key) {
      int n = 0;
      for (uint16_t i = 0; i < count && n < host::kMaxKeySegments; ++i)
        ids[n++] = static_cast<int32_t>(t.keySpec[at + 2 + i]) + 1;
      return n;
    }
    at += 2 + count;
  }
  return 0;
}

// Starts the table walk of range st->range of `f` (the table filter), or
// under the whole of `f` when the walk has no ranges, and brings its first
// record. 0, 121 or a reported error.
host::Status SelectRange(ViewInstance* v, BrowseState* st, const host::Filter* f, bool ascending,
                         bool block) {
  host::FilterHolder narrowed;
  if (st->rangeCount > 0) {
    int32_t segs[host::kMaxKeySegments];
    const int n = TableKeySegments(v, v->tableKey, segs);
    const host::Status r = host::filterRangeStart(f, segs, n, ascending, st->range, narrowed.out());
    if (r != host::VIEW_OK) return filterErrorV(v, kFilterOpRangeStart, r);
    f = narrowed.get();
  }
  // The segments the layer keeps at the image's values (a detail's header
  // key): the table reads the rows within them only.
  const int32_t pinned = LayerPinnedSegments(v);
  if (block) {
    st->blockCount = st->blockNext = 0;
    st->blockLast = false;
    const host::Status s =
        pinned > 0 ? host::tblSelectBlockPinned(v->wLinkNo, v->tableHandles[0], f, v->tableKey,
                                                ascending, v->images[0], v->imageLength[0], pinned)
                   : host::tblSelectBlockCompiled(v->wLinkNo, v->tableHandles[0], f, v->tableKey,
                                                  ascending);
    if (s == host::DB_END_OF_TABLE) return s;
    if (s != host::VIEW_OK) return dbErrorV(v, s);
    return NextFromBlock(v, st);
  }
  const uint16_t options = ascending ? 0 : host::kBrowseDescending;
  return TableStatus(
      v, host::tblBrowseCompiled(v->wLinkNo, v->tableHandles[0], v->tableKey, v->images[0],
                                 v->imageLength[0], pinned, options, f));
}

// Starts the table walk under `plan` and brings its first record. A filter
// with several key ranges on the order key is walked range by range in the
// browse's direction (NextRange goes on to the next), except that a
// read-ahead walk in filter-select mode (kFetchFilterSelect) reads every
// range in one walk under the whole filter. 0, 121 or a reported error.
host::Status TableSelect(ViewInstance* v, const FetchPlan& plan, bool ascending, bool block,
                         int32_t flags) {
  BrowseState* st = State(v);
  if (st == nullptr) return host::VIEW_NO_MEMORY;
  const host::Filter* f = nullptr;
  const host::Status s = BoundFilter(v, plan.table, &f);
  if (s != host::VIEW_OK) return s;
  st->rangeCount = 0;
  st->range = 0;
  if (f != nullptr && !(block && (flags & kFetchFilterSelect))) {
    int32_t segs[host::kMaxKeySegments];
    const int n = TableKeySegments(v, v->tableKey, segs);
    const int ranges = host::filterRangeCount(f, segs, n);
    if (ranges > 1) st->rangeCount = static_cast<uint16_t>(ranges);
  }
  return SelectRange(v, st, f, ascending, block);
}

// After the table walk of one range ran out: the walk of the next range
// begins and brings its first record (0, or 121 when the range has none),
// or FILTER_NO_RANGE when there is no next range (a walk without ranges
// has none). Reported errors as SelectRange.
host::Status NextRange(ViewInstance* v, const FetchPlan& plan, bool ascending, bool block) {
  BrowseState* st = State(v);
  if (st == nullptr) return host::VIEW_NO_MEMORY;
  if (st->rangeCount == 0) return host::FILTER_NO_RANGE;
  const host::Filter* f = nullptr;
  host::Status s = BoundFilter(v, plan.table, &f);
  if (s != host::VIEW_OK) return s;
  int32_t segs[host::kMaxKeySegments];
  const int n = TableKeySegments(v, v->tableKey, segs);
  s = host::filterNextRange(f, segs, n, ascending, &st->range);
  if (s == host::FILTER_NO_RANGE) return s;
  if (s != host::VIEW_OK) return filterErrorV(v, kFilterOpNextRange, s);
  return SelectRange(v, st, f, ascending, block);
}

host::Status TableNext(ViewInstance* v, bool block) {
  if (block) {
    BrowseState* st = State(v);
    if (st == nullptr) return host::VIEW_NO_MEMORY;
    return NextFromBlock(v, st);
  }
  return TableStatus(
      v, host::tblFetch(v->wLinkNo, v->tableHandles[0], v->images[0], v->imageLength[0]));
}

host::Status CalcFields(ViewInstance* v) {
  if (v->desc->hooks.calcFields == nullptr) return host::VIEW_OK;
  return mapViewError(CurrentOp(v), v->desc->hooks.calcFields(v));
}

// --- FetchBodyGen -----------------------------------------------------------------------

// The walk is past the record it stood on although the fetch failed: the
// next fetch goes on after it instead of starting over at a first record
// that would fail the same way.
void WalkGoesOn(ViewInstance* v) {
  v->fetchPositioned = true;
  v->firstFetch = false;
}

// The table's next record into the first image: the walk's first
// (*started set) or the one after; the end of one key range's walk is the
// start of the next one's (a range without records ends at once). A
// record the table cannot read was passed by it (host/browse.h): the walk
// goes on after it. 0, or the mapped failure.
host::Status TableStep(ViewInstance* v, const FetchPlan& plan, bool ascending, bool block,
                       int32_t flags, bool* started) {
  host::Status s = host::VIEW_OK;
  if (!*started) {
    s = TableSelect(v, plan, ascending, block, flags);
    *started = true;
  } else {
    s = TableNext(v, block);
  }
  while (s == host::DB_END_OF_TABLE) {
    const host::Status next = NextRange(v, plan, ascending, block);
    if (next == host::FILTER_NO_RANGE) break;
    s = next;
  }
  if (s == host::VIEW_OK) return s;
  if (host::isError(s) && UnreadableRecord(v, s)) WalkGoesOn(v);
  return mapDatabaseError(v->wLinkNo, s);
}

// What the layer and the calculated fields add to a record the table
// delivered: 0; a failure of the layer's step (anything but 0) or of the
// calculated fields (an error) ends the fetch, and after an error the walk
// is past the record (a lookup of a record that cannot be read, say).
host::Status RowSteps(ViewInstance* v, int32_t flags, bool* failed) {
  // The layer's step: a two-table view's second row.
  host::Status s = LayerAfterRowFetched(v, (flags & kFetchLock) != 0);
  *failed = s != host::VIEW_OK;
  if (!*failed) {
    s = CalcFields(v);
    *failed = host::isError(s);
  }
  if (*failed && host::isError(s)) WalkGoesOn(v);
  return s;
}

// The fetch loop (view_browse.h, FetchBody) over `plan`: steps the table until a
// record passes the skip test, the calculated fields and the filter.
host::Status FetchBodyGen(ViewInstance* v, int32_t flags, const FetchPlan& plan, bool ascending) {
  if (!TableReady(v)) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  const bool block = plan.blocks && v->readAhead != 0 && v->readAheadBuffer != nullptr;
  CopyRecords(v, v->savedImages, v->images);
  bool tableStarted = v->fetchPositioned != 0;
  host::Status s = host::VIEW_OK;
  for (;;) {
    s = TableStep(v, plan, ascending, block, flags, &tableStarted);
    if (s != host::VIEW_OK) break;
    if ((flags & kFetchSkipCurrent) && v->locked && CompareKey(v, v->savedImages, v->tableKey) == 0)
      continue;
    bool failed = false;
    s = RowSteps(v, flags, &failed);
    if (failed) break;
    if (plan.evaluate && plan.filter != nullptr) {
      const host::Status e = host::filterEvaluate(plan.filter, FilterFieldValue, v);
      if (e == host::FILTER_NO_MATCH) continue;
      if (e != host::VIEW_OK) {
        s = mapFilterError(kFilterOpEvaluate, filterErrorV(v, kFilterOpEvaluate, e));
        break;
      }
    }
    // A match.
    v->fetchPositioned = true;
    v->firstFetch = false;
    s = NotifyFire(v, host::RECORD_RETRIEVED, CurrentOp(v), 0);
    if (host::isError(s)) break;
    ClearChange(v);
    v->verified = false;
    v->located = true;
    v->locked = block ? 0 : 1;
    v->filterSelectMode = false;
    return s;
  }
  // The record image goes back to what it was before the fetch, with its
  // change marks, so edits made before a fetch that found nothing are
  // still checked and saved.
  SwapBuffers(v, v->images, v->savedImages);
  if (s == host::VIEW_END) v->firstFetch = true;
  return s;
}

// The browse's table filter, made again should the instance's browse
// filter no longer be the one it was made for. 0 or a mapped error.
host::Status BrowseTableFilter(ViewInstance* v, BrowseState* st, TableFilter** out) {
  const auto* f = static_cast<const host::Filter*>(v->browseFilter);
  if (st->table.source != f) {
    bool reduced = false;
    const host::Status s = TableFilterOf(v, f, &st->table, &reduced);
    if (s != host::VIEW_OK) return s;
    st->evaluate = reduced;
  }
  *out = &st->table;
  return host::VIEW_OK;
}

// The plan of the current browse: its filter and table filter. A fresh
// instance without a browse walks ascending without a filter.
host::Status CurrentPlan(ViewInstance* v, FetchPlan* plan) {
  BrowseState* st = State(v);
  if (st == nullptr) return host::VIEW_NO_MEMORY;
  if (st->failed != 0) return st->failed;
  const host::Status s = BrowseTableFilter(v, st, &plan->table);
  if (s != host::VIEW_OK) return s;
  plan->filter = static_cast<const host::Filter*>(v->browseFilter);
  plan->evaluate = st->evaluate;
  plan->blocks = true;
  return host::VIEW_OK;
}

}  // namespace

// --- order -------------------------------------------------------------------------------

host::Status genOrder(ViewInstance* v, int32_t k) {
  if (k == v->currentKey) return host::VIEW_OK;
  if (k < 0 || (k != 0 && k >= v->keyCount)) {
    ErrorKeyIndex(v, k);
    return host::VIEW_BAD_KEY;
  }
  return OrderBody(v, 0, k);
}

host::Status OrderBody(ViewInstance* v, int32_t first, int32_t k) {
  const int32_t keys = v->desc->keyCount;
  if (v->currentKey >= first && v->currentKey < first + keys)
    SetKeyAttribs(v, v->currentKey, first, 0, kAttrOrderKey);
  v->currentKey = static_cast<uint16_t>(k);
  v->tableKey = static_cast<uint16_t>(k);
  if (k >= first && k < first + keys) SetKeyAttribs(v, k, first, 1, kAttrOrderKey);
  BrowseReset(v);
  return NotifyFire(v, host::INSTANCE_ORDER, k, 0);
}

// --- browse ---------------------------------------------------------------------------------

host::Status BrowseBody(ViewInstance* v, const char* text, bool ascending) {
  BrowseState* st = State(v);
  if (st == nullptr) return host::VIEW_NO_MEMORY;
  FreeFilter(v);
  st->table.clear();
  st->evaluate = false;
  st->failed = 0;
  v->ascending = ascending ? 1 : 0;
  BrowseReset(v);
  v->locked = false;

  host::Filter* f = nullptr;
  host::Status s = CompileViewFilter(v, text != nullptr ? text : "", &f);
  if (s == host::VIEW_OK) {
    bool reduced = false;
    s = TableFilterOf(v, f, &st->table, &reduced);
    st->evaluate = reduced;
  }
  if (host::isError(s)) {
    host::filterFree(f);
    st->table.clear();
    st->failed = s;
    return s;
  }
  v->browseFilter = f;
  return s;
}

host::Status genBrowse(ViewInstance* v, const char* text, bool ascending) {
  const int32_t op = CurrentOp(v);
  int32_t info = ascending ? kFilterInfoAscending : 0;
  if (!(op != host::OP_BROWSE && op != 0 && v->filterSelectMode)) info |= kFilterInfoPlainBrowse;
  host::Status s = NotifyFire(v, host::INSTANCE_FILTER, info, reinterpret_cast<intptr_t>(text));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, BrowseBody(v, text, ascending));
  if (op == host::OP_BROWSE || op == 0) v->filterSelectMode = false;
  return s;
}

// --- fetch --------------------------------------------------------------------------------------

host::Status FetchBody(ViewInstance* v, int32_t flags) {
  BrowseState* st = State(v);
  if (st == nullptr) return host::VIEW_NO_MEMORY;
  if (v->browseFilter == nullptr && st->failed == 0) {
    const host::Status s = BrowseBody(v, nullptr, true);
    if (host::isError(s)) return s;
  }
  FetchPlan plan{};
  const host::Status s = CurrentPlan(v, &plan);
  if (s != host::VIEW_OK) return s;
  return FetchBodyGen(v, flags, plan, v->ascending != 0);
}

host::Status genFetch(ViewInstance* v, bool lock) {
  const host::Status r = CheckRights(v, lock ? host::OP_FETCH_LOCK : host::OP_FETCH);
  if (r != host::VIEW_OK) return r;
  int32_t flags = v->filterSelectMode ? kFetchFilterSelect : 0;
  if (lock) flags |= kFetchLock;
  return FetchBody(v, flags);
}

// --- filter select, fetch, count, delete -------------------------------------------------------

host::Status genFilterSelect(ViewInstance* v, int32_t k, const char* text, int32_t flags) {
  v->filterSelectMode = (flags & 0x2) ? 0 : 1;
  host::Status s = genOrder(v, k);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, genBrowse(v, text, (flags & 0x1) != 0));
}

host::Status genFilterFetch(ViewInstance* v, int32_t flags) {
  const host::Status r = CheckRights(v, host::OP_FILTER_FETCH);
  if (r != host::VIEW_OK) return r;
  int32_t f = kFetchSkipCurrent | (flags & kFetchLock);
  if (v->filterSelectMode) f |= kFetchFilterSelect;
  return FetchBody(v, f);
}

host::Status OperationFilter(ViewInstance* v, const char* text, host::FilterHolder* out) {
  if (text != nullptr) return CompileViewFilter(v, text, out->out());
  if (v->browseFilter == nullptr) return CompileViewFilter(v, "", out->out());
  out->reset(host::filterCopy(static_cast<const host::Filter*>(v->browseFilter)));
  if (out->get() == nullptr)
    return mapFilterError(kFilterOpCopy,
                          filterErrorV(v, kFilterOpCopy, host::VIEW_NO_FILTER_MEMORY));
  return host::VIEW_OK;
}

host::Status genFilterCount(ViewInstance* v, const char* text, int32_t, uint32_t* count) {
  if (count == nullptr) return host::VIEW_BAD_SIZE;
  *count = 0;
  if (!TableReady(v)) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  // Without a text the browse's own filter counts, as the browse compiled
  // it for the table; a text is compiled for this count alone.
  host::FilterHolder f;
  TableFilter own;
  TableFilter* table = &own;
  bool reduced = false;
  host::Status s = host::VIEW_OK;
  if (text == nullptr && v->browseFilter != nullptr) {
    BrowseState* st = State(v);
    if (st == nullptr) return host::VIEW_NO_MEMORY;
    s = BrowseTableFilter(v, st, &table);
    if (s != host::VIEW_OK) return s;
    reduced = st->evaluate;
  } else {
    s = OperationFilter(v, text, &f);
    if (s != host::VIEW_OK) return s;
    s = TableFilterOf(v, f.get(), &own, &reduced);
    if (s != host::VIEW_OK) return s;
  }
  const host::Filter* bound = nullptr;
  s = BoundFilter(v, table, &bound);
  if (s != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, s);
  uint32_t n = 0;
  s = host::tblFilterCountCompiled(v->wLinkNo, v->tableHandles[0], bound, &n);
  if (s != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, dbErrorV(v, s));
  *count = n;
  BrowseReset(v);
  v->locked = false;
  return reduced ? host::VIEW_REDUCED_COUNT : host::VIEW_OK;
}

namespace {

// Deletes record by record every record that satisfies `f`: each fetched
// record goes through the view's before-delete hook (whose error vetoes
// the whole delete) and is deleted before the next is fetched; 0 when the
// walk reached the end.
host::Status DeleteEach(ViewInstance* v, const host::Filter* f, TableFilter* table) {
  host::Status s = InitFields(v);
  if (host::isError(s)) return s;
  // The walk starts at the first record of the filter, whatever browse was
  // in progress, and without the skip of the current record: a matching
  // record the caller stood on is deleted too. It reads record by record
  // (no read-ahead block), so each record is current when it is deleted.
  BrowseReset(v);
  v->locked = false;
  const FetchPlan plan{f, table, true, false};
  for (;;) {
    s = FetchBodyGen(v, 0, plan, true);
    if (s == host::VIEW_END) return host::VIEW_OK;
    if (host::isError(s)) return s;
    if (v->desc->hooks.beforeDelete != nullptr) {
      s = mapViewError(host::OP_FILTER_DELETE, v->desc->hooks.beforeDelete(v));
      if (host::isError(s)) return s;
    }
    s = DeleteBody(v);
    if (host::isError(s)) return s;
  }
}

}  // namespace

host::Status DeleteEachRecord(ViewInstance* v) {
  TableFilter none;
  const host::Status s = DeleteEach(v, nullptr, &none);
  BrowseReset(v);
  return s;
}

host::Status genDeleteAll(ViewInstance* v) {
  host::Status s = CheckRights(v, host::OP_DELETE_ALL);
  if (s != host::VIEW_OK) return s;
  host::Status t = fileTransBegin(v);
  if (t != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, t);
  s = host::mergeStatus(s, NotifyFire(v, host::RECORD_DELETING, host::OP_DELETE_ALL, 0));
  // A view that guards its records with a before-delete hook has every
  // record offered to it, as a single delete would; a veto rolls the whole
  // delete back.
  if (!host::isError(s)) {
    s = host::mergeStatus(s, v->desc->hooks.beforeDelete != nullptr
                                 ? DeleteEachRecord(v)
                                 : mapDatabaseError(v->wLinkNo, fileEmpty(v)));
  }
  if (!host::isError(s))
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_DELETED, host::OP_DELETE_ALL, 0));
  s = EndWrite(v, s);
  if (host::isError(s)) return s;
  // The image stays as it was, but no stored record carries it any more.
  v->located = false;
  v->locked = false;
  return s;
}

host::Status genFilterDelete(ViewInstance* v, const char* text, int32_t flags) {
  host::Status s = CheckRights(v, host::OP_FILTER_DELETE);
  if (s != host::VIEW_OK) return s;
  if (!TableReady(v)) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  host::FilterHolder f;
  s = OperationFilter(v, text, &f);
  if (s != host::VIEW_OK) return s;
  const bool tableOnly = host::filterRefersOnlyStored(f.get());
  const bool recordByRecord = (flags & kFilterDeleteModeMask) == kFilterDeleteRecordByRecord;
  if (!tableOnly && !recordByRecord) return RefuseFilterDelete(v);
  // The filter is the delete's own (a copy of the browse's when no text is
  // given), so that a hook that starts another browse cannot take it away.
  TableFilter table;
  bool reduced = false;
  s = TableFilterOf(v, f.get(), &table, &reduced);
  if (s != host::VIEW_OK) return s;

  const host::Filter* filter = f.get();
  return FilterDeleteRun(v, FilterDeleteKind::kOwnRecords, reinterpret_cast<intptr_t>(text),
                         [&]() -> host::Status {
                           // One host delete when the table can test the whole filter, unless
                           // the view guards its records with a before-delete hook: then every
                           // record is offered to the hook, as a single delete would.
                           if (tableOnly && v->desc->hooks.beforeDelete == nullptr)
                             return DeleteRowsByFilter(v, filter);
                           return DeleteEach(v, filter, &table);
                         });
}

host::Status DeleteRowsByFilter(ViewInstance* v, const host::Filter* f) {
  TableFilter table;
  bool reduced = false;
  const host::Status s = TableFilterOf(v, f, &table, &reduced);
  if (s != host::VIEW_OK) return s;
  const host::Filter* bound = nullptr;
  host::Status d = BoundFilter(v, &table, &bound);
  if (d != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, d);
  d = host::tblFilterDeleteCompiled(v->wLinkNo, v->tableHandles[0], bound);
  return d == host::VIEW_OK ? d : mapDatabaseError(v->wLinkNo, dbErrorV(v, d));
}

host::Status RefuseFilterDelete(ViewInstance* v) {
  return mapFilterError(kFilterOpRefused, filterErrorV(v, kFilterOpRefused, host::FILTER_REFUSED));
}

// --- release ------------------------------------------------------------------------------------

void BrowseRelease(ViewInstance* v) {
  FreeFilter(v);
  if (v->browseState != nullptr) {
    v->browseState->~BrowseState();
    host::memFree(v->browseState);
    v->browseState = nullptr;
  }
}

// --- adapters -----------------------------------------------------------------------------------

host::Status OpOrder(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genOrder(v, static_cast<int32_t>(r->lParam));
}

host::Status OpBrowse(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genBrowse(v, static_cast<const char*>(r->lpArg1), (r->wParam & 0xFFFF) != 0);
}

host::Status OpFetch(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genFetch(v, false);
}

host::Status OpFetchLock(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genFetch(v, true);
}

host::Status OpFilterSelect(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genFilterSelect(v, static_cast<int32_t>(r->lParam), static_cast<const char*>(r->lpArg1),
                         r->lField);
}

host::Status OpFilterFetch(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genFilterFetch(v, r->lField);
}

host::Status OpFilterCount(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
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
  return genFilterDelete(v, static_cast<const char*>(r->lpArg1), r->lField);
}

}  // namespace tmpl
