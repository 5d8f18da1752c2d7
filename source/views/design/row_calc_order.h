// The calculation order of a row set: which rows a calculation row (TYPE 1)
// depends on, whether the dependencies are free of cycles, and the order in
// which the rows can be computed; and the check of range ends that a set
// must pass before it is saved.
//
// The nodes are the fiscal-data (TYPE 0) and calculation (TYPE 1) rows in
// line order. A calculation row depends on:
//   CALCTYPE 0  each of ROW1..ROW10 that names a node;
//   CALCTYPE 1  every node from ROWFROM to ROWTO in line order, itself
//               included when it lies inside; a range given the wrong way
//               round (ROWFROM after ROWTO, which CheckRangeEnds refuses)
//               counts the nodes between its ends just the same, so that
//               one holding its own row is found circular;
//   CALCTYPE 2  every node whose "{ROW<id>}" token occurs in FORMULA (plain,
//               case-sensitive substring);
// a row named more than once counts once. Fiscal-data rows depend on
// nothing. There is no limit on the number of rows.
#ifndef DESIGN_ROW_CALC_ORDER_H
#define DESIGN_ROW_CALC_ORDER_H

#include <vector>

#include "design/row_refs.h"

namespace qxdesign::rowd {

struct CalcOrder {
  bool circular = false;
  // Indexes into the rows given, every node once, each after the nodes it
  // depends on; empty when circular.
  std::vector<size_t> order;
};

// Checks the range ends of every range calculation row (TYPE 1, CALCTYPE
// 1): ROWFROM and ROWTO must be given and name a fiscal-data or
// calculation row of the set, ROWFROM's line not after ROWTO's (a range
// runs from its first row to its last). Returns true when all do; else
// false with *problem naming the first row (in the order given) that
// fails:
//   kTextRangeFromBlank / kTextRangeToBlank  (row ID)
//   kTextRangeEndMissing                      (row ID, the end's value)
//   kTextRangeEndType                         (row ID, the end's value)
//   kTextRangeReversed                        (row ID, ROWFROM, ROWTO)
bool CheckRangeEnds(const std::vector<RowRefs>& rows, RowProblem* problem);

// The dependency check over `rows` (in line order). A set whose range ends
// fail CheckRangeEnds still gets an answer here (such an end adds no
// dependency), but callers check the ends first so that a wrong end is
// reported as such, never as a circular reference.
CalcOrder RowCalcOrder(const std::vector<RowRefs>& rows);

}  // namespace qxdesign::rowd

#endif  // DESIGN_ROW_CALC_ORDER_H
