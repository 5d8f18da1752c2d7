// Calculation columns that use their own amount (column_cycles.h).
#include "design/column_cycles.h"

#include <bitset>

#include "design/cold_fields.h"
#include "design/column_codes.h"
#include "design/formula_refs.h"

namespace qxdesign::cold {
namespace {

// The column a single reference field names, as a list (empty when blank
// or malformed).
std::vector<int> Single(const std::string& code) {
  const int n = ColumnNumber(code);
  // A blank code (0) and a malformed one (kNotAColumn) both name no column.
  if (n < 1) return {};
  return {n};
}

}  // namespace

std::vector<CalcOperand> CalcOperands(const ColumnLine& line) {
  std::vector<CalcOperand> out;
  // A line that is not a calculation column answers no operands, so a LeadsBack path that reaches
  // it ends there.
  if (line.function != kFunctionCalc) return out;
  switch (line.calcType) {
    case kCalcColumns:
      for (int i = 0; i < kOperandCount; ++i)
        out.push_back({kCol1 + i, Single(line.refs[kRefCol1 + i])});
      break;
    case kCalcRange: {
      CalcOperand range{kColTo, {}};
      const int from = ColumnNumber(line.refs[kRefColFrom]);
      const int to = ColumnNumber(line.refs[kRefColTo]);
      // The range fills only when both ends are real codes and from <= to. For example, B..D gives
      // 2, 3, 4, while D..B or a blank end gives nothing.
      if (from >= 1 && to >= 1)
        for (int k = from; k <= to; ++k) range.columns.push_back(k);
      out.push_back(std::move(range));
      break;
    }
    case kCalcPercent2:
      out.push_back({kColPer1, Single(line.refs[kRefColPer1])});
      out.push_back({kColPer2, Single(line.refs[kRefColPer2])});
      break;
    case kCalcPercent1: out.push_back({kColPer1, Single(line.refs[kRefColPer1])}); break;
    case kCalcFormula: {
      CalcOperand formula{kFormula, {}};
      for (const FormulaRef& r : FindFormulaRefs(line.formula))
        if (r.number >= 1) formula.columns.push_back(r.number);
      out.push_back(std::move(formula));
      break;
    }
    default: break;
  }
  return out;
}

int MissingColumn(const ColumnLine& line, const CalcOperand& operand, const LineLookup& lookup) {
  // A range covers whatever columns lie in it, so a gap in it is never reported missing.
  if (operand.field == kColTo) return 0;
  const int self = ColumnNumber(line.colId);
  ColumnLine found;
  for (int k : operand.columns)
    if (k != self && !lookup(k, &found)) return k;
  return 0;
}

bool LeadsBack(const ColumnLine& line, const CalcOperand& operand, const LineLookup& lookup) {
  const int self = ColumnNumber(line.colId);
  std::bitset<kMaxColumns + 1> seen;
  // The pending list is used as a stack. Pushing in reverse means the first-named column is popped
  // first, so the walk follows operands in field order.
  std::vector<int> pending(operand.columns.rbegin(), operand.columns.rend());
  while (!pending.empty()) {
    const int k = pending.back();
    pending.pop_back();
    // The test against self comes before the seen and range test, so reaching the line's own
    // column by any path answers true.
    if (k == self) return true;
    // The seen bitset makes each column be looked up at most once. This bounds the walk, and
    // circles that do not pass through self still end.
    if (k < 1 || k > kMaxColumns || seen[k]) continue;
    seen.set(k);
    ColumnLine next;
    // A column the set does not have ends its path rather than failing the check.
    if (!lookup(k, &next)) continue;
    for (const CalcOperand& o : CalcOperands(next))
      pending.insert(pending.end(), o.columns.rbegin(), o.columns.rend());
  }
  return false;
}

}  // namespace qxdesign::cold
