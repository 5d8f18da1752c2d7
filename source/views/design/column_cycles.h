// Calculation columns that use their own amount.
//
// A calculation column (FUNCTION 9) takes its amount from the columns its
// calculation type names: the operand columns COL1..COL14 of a sum, the
// columns from COLFROM to COLTO of a range, the percentage bases COLPER1
// (and COLPER2), the "{COLx}" placeholders of a formula. A column that
// names itself, or a calculation column that leads back to it through the
// columns it uses in turn, cannot be computed: the calculation order
// (column_calc_order.h) finds no place for it and every run is refused.
//
// The rule here names such a reference where it is typed: the field of a
// calculation column whose columns lead back to the column itself. It is
// the one rule of the column view's check of a reference field (which
// finds the other lines of the set through its own lookups) and of the
// generator and the integrity check, which let the view verify each
// stored line; the words of a refusal are the calculation order's own
// circular-reference message (kMsgCircular).
//
// Only calculation columns lead anywhere: a column of amounts or an empty
// column uses no other column, so a path ends there, as does a name of a
// column the set does not have (MissingColumn).
//
// Pure functions: the other lines come through the caller's lookup.
#ifndef DESIGN_COLUMN_CYCLES_H
#define DESIGN_COLUMN_CYCLES_H

#include <functional>
#include <string>
#include <vector>

#include "design/column_line.h"

namespace qxdesign::cold {

// One field of a calculation column that names columns.
struct CalcOperand {
  int field = 0;             // view field number: COL1..COL14, COLTO, COLPER1, COLPER2, FORMULA
  std::vector<int> columns;  // the column numbers it names (1..99), in order
};

// The fields of calculation column `line` that its calculation type reads,
// in field order, each with the columns it names: COL1..COL14 (a sum);
// COLTO for a range, naming every column from COLFROM to COLTO (the end
// carries the range, as its check does); COLPER1, and COLPER2 for type 2;
// FORMULA with its placeholders. Blank and malformed codes name nothing.
// Empty for a line that is not a calculation column.
std::vector<CalcOperand> CalcOperands(const ColumnLine& line);

// The line of column `number` of the same set, as the caller sees it, into
// *out; false when the set has no such line.
using LineLookup = std::function<bool(int number, ColumnLine* out)>;

// The first column `operand` of calculation column `line` names that the
// set does not have (looked up through `lookup`; the line's own column is
// there), or 0 when each is there. This is the calculation order's rule
// (column_calc_order.h, message kMsgMissingColumn): a sum's operand, a
// percentage base and a formula's placeholder name a column of the set;
// a range (COLTO) covers whatever columns lie in it, so its columns need
// not all be there.
int MissingColumn(const ColumnLine& line, const CalcOperand& operand, const LineLookup& lookup);

// Whether `operand` of calculation column `line` leads back to `line`'s
// own column: it names that column, or a calculation column (found through
// `lookup`) whose operands lead back to it, directly or through others.
// Each column is looked up at most once.
bool LeadsBack(const ColumnLine& line, const CalcOperand& operand, const LineLookup& lookup);

}  // namespace qxdesign::cold

#endif  // DESIGN_COLUMN_CYCLES_H
