// Key ranges of a compiled filter (host/filter.h): the values of a key's
// first free segment that a match can take, as sorted disjoint intervals,
// and the filter narrowed to one of them.
//
// The intervals of a node over field `id` are a superset of the values a
// matching record can have there: a comparison with a constant on the
// field bounds it (every operator but != and LIKE), AND intersects, OR
// unites, FALSE is empty, and anything else (NOT, LIKE, conditions on
// other fields) leaves the field free. Touching or overlapping intervals
// are merged, so no value lies in two ranges and a walk of the ranges one
// after the other delivers each record once.
#include <algorithm>
#include <new>
#include <vector>

#include "filter_tree.h"
#include "host/filter_range.h"
#include "host/table.h"

namespace host {
namespace {

using db::CmpOp;
using db::FilterNode;

// One end of an interval: unbounded, or the value of a condition node.
struct End {
  const FilterNode* at = nullptr;  // nullptr: unbounded
  bool inclusive = false;
};

struct Interval {
  End lo, hi;
};

using IntervalSet = std::vector<Interval>;  // sorted by lower end, disjoint

// Most ranges a filter is split into; past it the field counts as free
// (one range), which is never wrong, only slower.
constexpr size_t kMaxRanges = 1024;

int compareAt(const FilterNode* a, const FilterNode* b) {
  return db::compareValues(a->field, a->value.data(), b->value.data());
}

// Lower ends: unbounded first; at one value the inclusive end first.
int compareLo(const End& a, const End& b) {
  if (a.at == nullptr || b.at == nullptr) return (a.at != nullptr) - (b.at != nullptr);
  if (int c = compareAt(a.at, b.at)) return c;
  return (a.inclusive ? 0 : 1) - (b.inclusive ? 0 : 1);
}

// Upper ends: unbounded last; at one value the exclusive end first.
int compareHi(const End& a, const End& b) {
  if (a.at == nullptr || b.at == nullptr) return (a.at == nullptr) - (b.at == nullptr);
  if (int c = compareAt(a.at, b.at)) return c;
  return (a.inclusive ? 1 : 0) - (b.inclusive ? 1 : 0);
}

bool isEmpty(const Interval& i) {
  if (i.lo.at == nullptr || i.hi.at == nullptr) return false;
  const int c = compareAt(i.lo.at, i.hi.at);
  return c > 0 || (c == 0 && !(i.lo.inclusive && i.hi.inclusive));
}

// True when `next` (lower end not below a's) overlaps or touches `a`, so
// that the two are one range.
bool joins(const Interval& a, const Interval& next) {
  if (a.hi.at == nullptr || next.lo.at == nullptr) return true;
  const int c = compareAt(next.lo.at, a.hi.at);
  return c < 0 || (c == 0 && (a.hi.inclusive || next.lo.inclusive));
}

IntervalSet normalize(IntervalSet s) {
  s.erase(std::remove_if(s.begin(), s.end(), isEmpty), s.end());
  std::sort(s.begin(), s.end(),
            [](const Interval& a, const Interval& b) { return compareLo(a.lo, b.lo) < 0; });
  IntervalSet out;
  for (const Interval& i : s) {
    if (!out.empty() && joins(out.back(), i)) {
      if (compareHi(i.hi, out.back().hi) > 0) out.back().hi = i.hi;
    } else {
      out.push_back(i);
    }
  }
  return out;
}

IntervalSet all() { return {Interval{}}; }

// Both sets sorted and disjoint: one sweep, the result sorted and
// disjoint too.
IntervalSet intersect(const IntervalSet& a, const IntervalSet& b) {
  IntervalSet out;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    Interval x;
    x.lo = compareLo(a[i].lo, b[j].lo) >= 0 ? a[i].lo : b[j].lo;
    x.hi = compareHi(a[i].hi, b[j].hi) <= 0 ? a[i].hi : b[j].hi;
    if (!isEmpty(x)) out.push_back(x);
    if (compareHi(a[i].hi, b[j].hi) < 0) ++i;
    else ++j;
  }
  return out;
}

// The types whose order in the table is the order compareValues gives.
bool rangeType(uint16_t type) {
  switch (type) {
    case kTypeText:
    case kTypeDate:
    case kTypeTime:
    case kTypeDecimal:
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64: return true;
    default: return false;
  }
}

IntervalSet intervalsOf(const FilterNode& n, int32_t id) {
  switch (n.kind) {
    case FilterNode::Cmp: {
      if (n.field.id != id || !rangeType(n.field.type)) return all();
      Interval i;
      switch (n.op) {
        case CmpOp::Eq: i.lo = i.hi = End{&n, true}; break;
        case CmpOp::Lt: i.hi = End{&n, false}; break;
        case CmpOp::Le: i.hi = End{&n, true}; break;
        case CmpOp::Gt: i.lo = End{&n, false}; break;
        case CmpOp::Ge: i.lo = End{&n, true}; break;
        case CmpOp::Ne: return all();
      }
      return normalize({i});
    }
    case FilterNode::And: {
      IntervalSet s = all();
      for (const auto& k : n.kids) s = intersect(s, intervalsOf(*k, id));
      return s;
    }
    case FilterNode::Or: {
      IntervalSet s;
      for (const auto& k : n.kids) {
        const IntervalSet kid = intervalsOf(*k, id);
        s.insert(s.end(), kid.begin(), kid.end());
      }
      return normalize(std::move(s));
    }
    case FilterNode::False: return {};
    default: return all();
  }
}

// The ranges of `f` in the walk's direction (empty when no record can
// match).
IntervalSet rangesOf(const Filter* f, const int32_t* segments, int count, bool ascending) {
  if (filterIsEmpty(f) || segments == nullptr || count <= 0) return all();
  const int p = filterKeyPrefix(f, segments, count);
  if (p >= count) return all();
  IntervalSet s = intervalsOf(*f->root, segments[p]);
  if (s.size() > kMaxRanges) return all();
  if (!ascending) std::reverse(s.begin(), s.end());
  return s;
}

std::unique_ptr<FilterNode> bound(const End& e, CmpOp inclusive, CmpOp exclusive) {
  auto c = db::cloneNode(*e.at);
  c->op = e.inclusive ? inclusive : exclusive;
  return c;
}

}  // namespace

int filterRangeCount(const Filter* f, const int32_t* segments, int count) {
  try {
    return static_cast<int>(rangesOf(f, segments, count, true).size());
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

Status filterNextRange(const Filter* f, const int32_t* segments, int count, bool ascending,
                       uint16_t* position) {
  if (position == nullptr) return HOST_BAD_ARGUMENT;
  const int ranges = filterRangeCount(f, segments, count);
  (void)ascending;  // the count is the same in both directions
  if (static_cast<int>(*position) + 1 >= ranges) return FILTER_NO_RANGE;
  ++*position;
  return 0;
}

Status filterRangeStart(const Filter* f, const int32_t* segments, int count, bool ascending,
                        uint16_t position, Filter** out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  *out = nullptr;
  try {
    const IntervalSet s = rangesOf(f, segments, count, ascending);
    if (position >= s.size()) return FILTER_NO_RANGE;
    const Interval& r = s[position];
    auto narrowed = std::make_unique<Filter>();
    if (r.lo.at == nullptr && r.hi.at == nullptr) {
      if (f != nullptr && f->root) narrowed->root = db::cloneNode(*f->root);
    } else {
      auto root = std::make_unique<FilterNode>();
      root->kind = FilterNode::And;
      if (r.lo.at != nullptr) root->kids.push_back(bound(r.lo, CmpOp::Ge, CmpOp::Gt));
      if (r.hi.at != nullptr) root->kids.push_back(bound(r.hi, CmpOp::Le, CmpOp::Lt));
      root->kids.push_back(db::cloneNode(*f->root));
      narrowed->root = std::move(root);
    }
    *out = narrowed.release();
    return 0;
  } catch (const std::bad_alloc&) {
    return VIEW_NO_FILTER_MEMORY;
  }
}

}  // namespace host
