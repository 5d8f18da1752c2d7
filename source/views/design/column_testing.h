// Test support for the column set commands: column lines written compactly.
#ifndef DESIGN_COLUMN_TESTING_H
#define DESIGN_COLUMN_TESTING_H

#include <initializer_list>
#include <string>
#include <vector>

#include "design/column_codes.h"
#include "design/column_line.h"

namespace qxdesign::cold::testing {

inline std::string Pad(const std::string& code) {
  std::string c = code;
  c.resize(qxdesign::kCodeWidth, ' ');
  return c;
}

// A line with every reference blank.
inline ColumnLine Line(const std::string& id, int function) {
  ColumnLine l;
  l.colId = Pad(id);
  l.function = function;
  for (std::string& r : l.refs) r = "   ";
  return l;
}

// An amount column (FUNCTION 1) and an empty spacer column (FUNCTION 0).
inline ColumnLine Amount(const std::string& id) { return Line(id, 1); }
inline ColumnLine Spacer(const std::string& id) { return Line(id, kFunctionEmpty); }

// Calculation columns of each type.
inline ColumnLine Sum(const std::string& id, std::initializer_list<std::string> operands) {
  ColumnLine l = Line(id, kFunctionCalc);
  l.calcType = kCalcColumns;
  int i = 0;
  for (const std::string& o : operands) l.refs[kRefCol1 + i++] = Pad(o);
  return l;
}
inline ColumnLine Range(const std::string& id, const std::string& from, const std::string& to) {
  ColumnLine l = Line(id, kFunctionCalc);
  l.calcType = kCalcRange;
  l.refs[kRefColFrom] = Pad(from);
  l.refs[kRefColTo] = Pad(to);
  return l;
}
inline ColumnLine Percent(const std::string& id, const std::string& of, const std::string& base) {
  ColumnLine l = Line(id, kFunctionCalc);
  l.calcType = base.empty() ? kCalcPercent1 : kCalcPercent2;
  l.refs[kRefColPer1] = Pad(of);
  l.refs[kRefColPer2] = Pad(base);
  return l;
}
inline ColumnLine Formula(const std::string& id, const std::string& text) {
  ColumnLine l = Line(id, kFunctionCalc);
  l.calcType = kCalcFormula;
  l.formula = text;
  return l;
}

}  // namespace qxdesign::cold::testing

#endif  // DESIGN_COLUMN_TESTING_H
