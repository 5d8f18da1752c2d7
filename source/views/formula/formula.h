// Formula evaluation for calculated rows and columns.
//
// A formula is arithmetic text in which placeholders such as {COLA} or
// {ROWR100} stand for amounts of the line or row being calculated. The
// generator compiles a formula once per column (or row) with its
// placeholders bound as variables, then sets the variables and evaluates
// it once per line: amounts never pass through text, so no locale, group
// separator, sign or buffer size can change a result. This is the only
// place that compiles the expression library.
//
// The language: decimal numbers in the C form ("1234.5", ".5", "1e3"),
// + - * / % ^ (right-associative), unary signs, parentheses, comparisons,
// and/or/not, if(c, a, b), c ? a : b, the library's functions (abs, min,
// max, avg, sum, round, roundn, floor, ceil, trunc, sqrt, log, ...) and the
// constants pi, epsilon and inf. Names are not case-sensitive.
#ifndef QXGEN_FORMULA_H
#define QXGEN_FORMULA_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qxgen {

// One formula compiled with its placeholders as variables.
class Formula {
 public:
  ~Formula();
  Formula(const Formula&) = delete;
  Formula& operator=(const Formula&) = delete;

  // Compiles `text`, in which every occurrence of placeholders[i] (exact,
  // case-sensitive text such as "{COLA}") stands for variable i, as if it
  // were that value in parentheses: {COLA}^2 with A = -5 is 25, and
  // {COLA}{COLB} is a product. Placeholders that do not occur cost nothing;
  // an empty placeholder is refused. Every variable starts at 0.
  // Answers the formula, or nullptr with a one-line reason in *error (a
  // text that does not compile, an empty or blank text, a placeholder
  // text that the text does not define, such as {COLZ} when only {COLA}
  // is given).
  static std::unique_ptr<Formula> compile(const std::string& text,
                                          const std::vector<std::string>& placeholders,
                                          std::string* error);

  // Number of variables (the placeholders given to compile).
  size_t size() const;

  // Sets variable i (i < size(); others are ignored).
  void set(size_t i, double value);

  // Evaluates with the variables as set. True with the value in *result;
  // false when the value is not a finite number (a division by zero, the
  // square root of a negative number, inf), *result then 0.
  bool evaluate(double* result) const;

 private:
  struct Impl;
  explicit Formula(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Evaluates `text` without placeholders. Returns true with the value in
// *result, or false with a one-line reason in *error (result untouched):
// a text that does not compile, or a result that is not a finite number.
bool evaluateFormula(const std::string& text, double* result, std::string* error);

}  // namespace qxgen

#endif  // QXGEN_FORMULA_H
