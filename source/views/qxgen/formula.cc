// Formula evaluation through exprtk. See formula.h.
#include "formula.h"

#include <cmath>

#include "exprtk.hpp"

namespace qxgen {

// A fresh parser and expression are built on every call, so nothing compiled is kept between
// calls.
bool evaluateFormula(const std::string& text, double* result, std::string* error) {
  exprtk::expression<double> expression;
  exprtk::parser<double> parser;
  if (!parser.compile(text, expression)) {
    if (error) {
      *error = parser.error_count() > 0 ? parser.get_error(0).diagnostic : "invalid formula";
    }
    return false;
  }
  const double value = expression.value();
  // Infinite and NaN results, such as from 5 / 0, are refused, leaving *result unchanged.
  if (!std::isfinite(value)) {
    if (error) *error = "formula result is not a finite number";
    return false;
  }
  *result = value;
  return true;
}

}  // namespace qxgen
