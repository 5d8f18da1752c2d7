// What the browse's parts share: the browse layer's state of an instance,
// the table filter a view filter becomes for the first stored table, and
// the fetch loop that walks that table (defined in browse_walk.cc, the
// state made and the walk run there; used by view_browse.cc and
// browse_delete.cc). Private to the browse: only its own files include it;
// everything else goes through view_browse.h. The walk's file includes
// view_browse.h for the fetch flags and the filter callbacks, so this
// header is named apart from it and includes no header of the browse.
//
// Map: the state; table filters; the fetch loop.
#ifndef TEMPLATE_BROWSE_STATE_H
#define TEMPLATE_BROWSE_STATE_H

#include <cstdint>

#include "host/filter.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {
namespace browse {

// --- the state ---------------------------------------------------------------------------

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

}  // namespace browse

struct BrowseState {
  browse::TableFilter table;  // the browse filter for the first stored table
  bool evaluate = false;      // the filter was reduced: test every record
  host::Status failed = 0;    // the last browse's filter did not compile (mapped status)
  // A client asked for a browse (operation 18, or a filter selection): the
  // unfiltered browse the open starts with does not count, so a fetch
  // before any browse is refused (view_browse.h NoBrowseGiven).
  bool asked = false;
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

namespace browse {

// What a fetch walks with: the compiled filter, its table filter, whether
// every record must be tested (a reduced table filter), and whether the
// walk may read ahead in blocks (in read-ahead mode).
struct FetchPlan {
  const host::Filter* filter;
  TableFilter* table;
  bool evaluate;
  bool blocks;
};

// The instance's browse state, made on first use (host allocator; freed by
// BrowseRelease). nullptr after message 32703 when memory runs out.
BrowseState* State(ViewInstance* v);

// True when the view has a first stored table and it is open.
bool TableReady(const ViewInstance* v);

// --- table filters -----------------------------------------------------------------------

// Makes *t the table filter of `f`: empty for an empty filter (or nullptr),
// the filter itself when the table can test all of it, else its reduction
// (*reduced set). A memory error is reported (operation 135) and answered
// mapped; *t is then empty.
host::Status TableFilterOf(ViewInstance* v, const host::Filter* f, TableFilter* t, bool* reduced);

// The filter of `t` on the first stored table's fields into *out (nullptr
// for none), made on first use and kept while the table handle stays the
// same. 0, or the table's filter error reported for the link (not mapped).
host::Status BoundFilter(ViewInstance* v, TableFilter* t, const host::Filter** out);

// The browse's table filter into *out (&st->table), made again should the
// instance's browse filter no longer be the one it was made for
// (st->evaluate follows). 0 or a mapped error (TableFilterOf).
host::Status BrowseTableFilter(ViewInstance* v, BrowseState* st, TableFilter** out);

// --- the fetch loop ----------------------------------------------------------------------

// The plan of the current browse into *plan: its filter and table filter,
// read-ahead allowed; without a browse filter (no browse yet) the plan has
// no filter. VIEW_NO_MEMORY (no state), the status of a browse
// whose filter did not compile, or a mapped error (BrowseTableFilter).
host::Status CurrentPlan(ViewInstance* v, FetchPlan* plan);

// The fetch loop (view_browse.h, FetchBody) over `plan` in the direction
// `ascending`, with FetchBody's flags: steps the table until a record
// passes the skip test, the layer's step, the calculated fields and, when
// plan.evaluate, the filter. The walk starts afresh unless the position is
// started (fetchPositioned). Success and failure leave the instance as
// FetchBody states; a view whose first stored table is not open answers
// HOST_BAD_HANDLE, reported and mapped.
host::Status FetchBodyGen(ViewInstance* v, int32_t flags, const FetchPlan& plan, bool ascending);

// Counts into *count the records the fetch loop would deliver for `plan`
// in key order: the same table walk (a detail's kept to its header's
// lines), the layer's step and the calculated fields for each record and,
// when plan.evaluate, the whole filter, but no notification, skip or lock.
// The record images are put back as they were. 0, or the fetch loop's
// failure (*count 0).
host::Status CountEach(ViewInstance* v, const FetchPlan& plan, uint32_t* count);

}  // namespace browse
}  // namespace tmpl

#endif  // TEMPLATE_BROWSE_STATE_H
