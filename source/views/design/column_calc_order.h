// The calculation order of a column set's calculation columns.
//
// A calculation column (FUNCTION 9) takes its amount from other columns: a
// list of operand columns, a range, one or two percentage bases, or the
// placeholders of a formula. The generator computes the calculation columns
// in the order this check works out, every column after the columns it
// uses. Every column with a FUNCTION above 0 takes part, wherever it stands
// in the set: codes need not run without gaps, and an empty spacer column
// (FUNCTION 0) in between changes nothing. A circle, a reference to a
// column the set does not have, a malformed code or a blank required
// reference is refused with a message naming the column; the order is then
// empty, never a partial list that would leave columns uncomputed.
//
// The order: a last-in first-out stack, filled at the start with the
// columns that wait for nothing in ascending order; the top is taken next,
// and a column released by it (its last waited-for column done) is pushed
// on top, so it is taken before the columns that were ready earlier. With A
// and B plain and C = A + B this gives "B,A,C".
#ifndef DESIGN_COLUMN_CALC_ORDER_H
#define DESIGN_COLUMN_CALC_ORDER_H

#include <string>
#include <vector>

#include "design/column_line.h"

namespace qxdesign::cold {

struct CalcOrderResult {
  enum Kind {
    kOrdered,         // order holds every column with FUNCTION > 0
    kNoCalculations,  // the set has no calculation column; order empty
    kRefused,         // message/args say why; order empty
  };
  Kind kind = kNoCalculations;
  std::string order;              // codes without blanks joined by "," (TOPOSORT)
  int32_t message = 0;            // text number (column_messages.h) when refused
  std::vector<std::string> args;  // its arguments
};

// The "CYCLE" text the generator recognises as a failed order.
inline constexpr const char* kCycleText = "CYCLE";

// Works out the order of `lines` (every line of one column set, in any
// order).
CalcOrderResult CalcOrder(const std::vector<ColumnLine>& lines);

}  // namespace qxdesign::cold

#endif  // DESIGN_COLUMN_CALC_ORDER_H
