// Test support: row sets written compactly for the whole-set algorithm
// tests (included by *_test.cc only).
#ifndef DESIGN_ROWS_TESTING_H
#define DESIGN_ROWS_TESTING_H

#include <initializer_list>
#include <string>
#include <vector>

#include "design/row_refs.h"

namespace qxdesign::rowd::testing {

// A fiscal-data row, a title row, a base row.
inline RowRefs Fiscal(const std::string& id) {
  RowRefs r;
  r.rowId = id;
  r.type = kTypeFiscal;
  return r;
}
inline RowRefs Title(const std::string& id) {
  RowRefs r;
  r.rowId = id;
  r.type = 3;
  return r;
}
inline RowRefs Base(const std::string& id, const std::string& base) {
  RowRefs r;
  r.rowId = id;
  r.type = kTypeBase;
  r.baseRow = base;
  return r;
}
// Calculation rows: a list, a range, a formula.
inline RowRefs List(const std::string& id, std::initializer_list<std::string> refs) {
  RowRefs r;
  r.rowId = id;
  r.type = kTypeCalc;
  r.calcType = kCalcList;
  int n = 0;
  for (const std::string& s : refs) r.rows[n++] = s;
  return r;
}
inline RowRefs Range(const std::string& id, const std::string& from, const std::string& to) {
  RowRefs r;
  r.rowId = id;
  r.type = kTypeCalc;
  r.calcType = kCalcRange;
  r.rowFrom = from;
  r.rowTo = to;
  return r;
}
inline RowRefs Formula(const std::string& id, const std::string& formula) {
  RowRefs r;
  r.rowId = id;
  r.type = kTypeCalc;
  r.calcType = kCalcFormula;
  r.formula = formula;
  return r;
}

// The rows with SEQNO 1000, 2000, ... in the order given.
inline std::vector<RowRefs> Set(std::initializer_list<RowRefs> rows) {
  std::vector<RowRefs> out(rows);
  for (size_t i = 0; i < out.size(); ++i) out[i].seqNo = static_cast<int32_t>(1000 * (i + 1));
  return out;
}

}  // namespace qxdesign::rowd::testing

#endif  // DESIGN_ROWS_TESTING_H
