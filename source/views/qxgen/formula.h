// Formula evaluation for calculated rows and columns.
//
// After the generator has replaced the {COLx} and {ROWx} tokens of a
// formula with numbers, the remaining arithmetic text is evaluated here.
// This is the only place that compiles the expression library.
#ifndef QXGEN_FORMULA_H
#define QXGEN_FORMULA_H

#include <string>

namespace qxgen {

// Evaluates `text` (numbers, + - * / ^ %, parentheses and the library's
// functions such as abs, min, max, round). Returns true with the value in
// *result, or false with a one-line reason in *error (result untouched).
// A result that is not a finite number (division by zero) is an error.
bool evaluateFormula(const std::string& text, double* result, std::string* error);

}  // namespace qxgen

#endif  // QXGEN_FORMULA_H
