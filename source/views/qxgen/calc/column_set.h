// The column set of the calculation steps: a set's columns loaded from
// QXCOLD, their codes and references checked, the calculation columns in
// the order they are worked out, and which of them print.
//
// Private to the calc room (calc/calc.h is its face).
#ifndef QXGEN_CALC_COLUMN_SET_H
#define QXGEN_CALC_COLUMN_SET_H

#include "calc/lines.h"

namespace qxgen::calc {

// --- the column set -------------------------------------------------------------------

struct ColumnDef {
  int number = 0;
  std::string colId;  // trimmed
  int16_t function = 0, calcType = 0, fieldName = 0, fieldHash = 0, printCtrl = 0, swIncNonP = 0;
  std::array<int, kOperands> ops{};  // operand numbers, 0 blank
  std::array<bool, kOperands> subtract{};
  int from = 0, to = 0, per1 = 0, per2 = 0;
  std::string formula;  // pieces joined, trailing blanks removed
  std::array<std::string, qxdesign::cold::kRefCount> refs;  // as stored
};

struct ColumnSet {
  std::string id;  // trimmed
  std::vector<ColumnDef> defs;
  std::array<int, kColumns + 1> index{};  // number -> defs index + 1, 0 none
  std::vector<const ColumnDef*> order;    // calculation columns in TOPOSORT order

  const ColumnDef* Find(int x) const {
    if (x < 1 || x > kColumns || index[static_cast<size_t>(x)] == 0) return nullptr;
    return &defs[static_cast<size_t>(index[static_cast<size_t>(x)] - 1)];
  }
  std::vector<int> Numbers() const {
    std::vector<int> out;
    for (const ColumnDef& d : defs) out.push_back(d.number);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<int> CalcNumbers() const {
    std::vector<int> out;
    for (const ColumnDef* d : order) out.push_back(d->number);
    return out;
  }
};

// A reference code of column `d` checked: 0 for blank, else 1..99; a
// malformed code stops with a message.
host::Status CheckedRef(tmpl::ViewInstance* v, bool quiet, const ColumnSet& set, const ColumnDef& d,
                        const std::string& code, int* out);

// The calculation order: TOPOSORT of the column set header when the run's
// header is the set in force, else worked out from the set's lines by the
// same check the header's command runs. Every entry goes through the
// column codes.
host::Status OrderColumns(tmpl::ViewInstance* v, const DefinitionRecord& colh, bool quiet,
                          ColumnSet* set);

// Loads column set `id` from QXCOLD, checks its codes and orders its
// calculation columns.
host::Status ReadColumnSet(Ctx& c, const std::string& id, ColumnSet* set);

// Hands `each` every column number column `d` refers to: its operands,
// its range, its percentage bases and its formula's placeholders (a
// reference only its calculation type reads is set only for that type; a
// number can be 0 or out of 1..99).
template <typename Each>
inline void ForEachReference(const ColumnDef& d, Each each) {
  for (int x : d.ops) each(x);
  if (d.from >= 1 && d.to >= 1)
    for (int x = d.from; x <= d.to; ++x) each(x);
  each(d.per1);
  each(d.per2);
  if (d.function == kFunctionCalc && !d.formula.empty())
    for (const qxdesign::FormulaRef& r : qxdesign::FindFormulaRefs(d.formula)) each(r.number);
}

// The columns whose cells the calculations of `set` read or write: its
// own columns and every column one of them refers to.
ColumnMask CellsOf(const ColumnSet& set);

// Whether column `d` prints for report period `period`.
bool Prints(const ColumnDef& d, int period);

// The decimals of the currency a line's amounts end in: the largest
// COLDEC of its ledger columns (FUNCTION 1 to 8).
int16_t LineDecimals(const ColumnSet& set, const Cells& cells);

}  // namespace qxgen::calc

#endif  // QXGEN_CALC_COLUMN_SET_H
