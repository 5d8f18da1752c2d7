// The browse's walk of the first stored table (browse_state.h): the browse
// layer's state, table filters, the table steps (plain, read-ahead and key
// range by key range) and the fetch loop over them.
//
// Map: key ranges; the state; table filters; the table steps (plain and
// read-ahead); the fetch loop; the plan of the current browse.
#include "browse_state.h"

#include <cstring>
#include <new>

#include "field_access.h"
#include "field_info.h"
#include "host/alloc.h"
#include "host/browse.h"
#include "host/filter_range.h"
#include "hostmap.h"
#include "layer_ops.h"
#include "messages.h"
#include "notify.h"
#include "view_browse.h"

namespace tmpl::browse {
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

}  // namespace

// --- the browse layer's state ------------------------------------------------------------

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

bool TableReady(const ViewInstance* v) {
  return v->desc->storedTableCount > 0 && v->tableOpen[0] != 0;
}

// --- table filters -----------------------------------------------------------------------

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

// --- the table steps ---------------------------------------------------------------------

namespace {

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

// --- the fetch loop ----------------------------------------------------------------------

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

// What becomes of the record the table delivered, after the row steps
// (RowSteps) and `plan`'s filter.
enum class Delivered {
  kTaken,       // it passed both: the fetch has its record
  kPassedOver,  // the filter does not match it: the walk goes on
  kFailed,      // a step or the filter failed: the fetch ends with *s
};

// The row steps and the filter over the record the table delivered. *s is
// what RowSteps answered, or the filter's mapped failure.
Delivered RowAndFilter(ViewInstance* v, const FetchPlan& plan, int32_t flags, host::Status* s) {
  bool failed = false;
  *s = RowSteps(v, flags, &failed);
  if (failed) return Delivered::kFailed;
  if (!plan.evaluate || plan.filter == nullptr) return Delivered::kTaken;
  const host::Status e = host::filterEvaluate(plan.filter, FilterFieldValue, v);
  if (e == host::FILTER_NO_MATCH) return Delivered::kPassedOver;
  if (e == host::VIEW_OK) return Delivered::kTaken;
  *s = mapFilterError(kFilterOpEvaluate, filterErrorV(v, kFilterOpEvaluate, e));
  return Delivered::kFailed;
}

}  // namespace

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
    const Delivered d = RowAndFilter(v, plan, flags, &s);
    if (d == Delivered::kFailed) break;
    if (d == Delivered::kPassedOver) continue;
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

host::Status CountEach(ViewInstance* v, const FetchPlan& plan, uint32_t* count) {
  *count = 0;
  if (!TableReady(v)) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  CopyRecords(v, v->savedImages, v->images);
  bool started = false;
  uint32_t n = 0;
  host::Status s = host::VIEW_OK;
  for (;;) {
    s = TableStep(v, plan, true, false, 0, &started);
    if (s != host::VIEW_OK) break;
    const Delivered d = RowAndFilter(v, plan, 0, &s);
    if (d == Delivered::kFailed) break;
    if (d == Delivered::kPassedOver) continue;
    ++n;
  }
  CopyRecords(v, v->images, v->savedImages);
  if (s != host::VIEW_END) return s;
  *count = n;
  return host::VIEW_OK;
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

}  // namespace tmpl::browse
