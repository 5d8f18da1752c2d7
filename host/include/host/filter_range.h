// Key ranges of a compiled filter (host/filter.h): the intervals of a key
// segment that a key-order walk must visit, and the filter narrowed to each.
//
// A filter such as "CODE <= 3 OR CODE >= 7 AND CODE < 9" leaves a key walk
// only some intervals of the key's first segment that the filter does not
// fix (filterKeyPrefix): its ranges. A range holds the values of that
// segment that a match can have, in sorted, disjoint intervals:
// comparisons with a constant bound the segment (every operator but != and
// LIKE), AND intersects, OR unites, and intervals that overlap or touch are
// one range, so that no record lies in two ranges. A segment the filter
// does not bound (or one of a type other than text, date, time, decimal
// and the integers, or a filter with more than 1024 intervals there) gives
// one range: the whole key. A filter no record can satisfy on that segment
// ("CODE < 3 AND CODE > 5") has none. `segments` are the key's field ids in
// key order. A walk takes the ranges in its direction, numbered from 0 by a
// position word: range 0 is the lowest (ascending) or the highest
// (descending).
#ifndef HOST_FILTER_RANGE_H
#define HOST_FILTER_RANGE_H

#include <cstdint>

#include "host/filter.h"
#include "host/status.h"

namespace host {

// The number of ranges (0, 1 or more; direction does not matter).
int filterRangeCount(const Filter* f, const int32_t* segments, int count);

// Moves *position to the next range of the walk: 0, or FILTER_NO_RANGE (21)
// with *position unchanged when it stood on the last one.
// HOST_BAD_ARGUMENT for a null position.
Status filterNextRange(const Filter* f, const int32_t* segments, int count, bool ascending,
                       uint16_t* position);

// Where the walk of range `position` starts: *out is a new filter (freed
// with filterFree) that matches exactly the records of `f` within that
// range: the range's bounds ("(CODE >= 7) AND (CODE < 9)") AND `f`, or a
// copy of `f` when the range is the whole key. A walk of each range's
// filter in turn, in key order, delivers exactly the records of `f` in key
// order. FILTER_NO_RANGE (*out nullptr) for a position past the last
// range; VIEW_NO_FILTER_MEMORY; HOST_BAD_ARGUMENT for a null out.
Status filterRangeStart(const Filter* f, const int32_t* segments, int count, bool ascending,
                        uint16_t position, Filter** out);

}  // namespace host

#endif  // HOST_FILTER_RANGE_H
