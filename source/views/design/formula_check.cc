// Whether a calculation's formula compiles (formula_check.h).
#include "design/formula_check.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "design/formula_refs.h"
#include "formula.h"

namespace qxdesign {
namespace {

// `format` with each "%s" replaced by the next of `args`.
std::string Fill(const char* format, std::initializer_list<std::string> args) {
  // Each "%s" takes the next argument; a "%s" with no argument left yields nothing, surplus
  // arguments are dropped, and any other '%' is copied as is. Fill("row %s (%s)", {"130", "ERR"})
  // gives "row 130 (ERR)".
  std::string out;
  auto next = args.begin();
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (next != args.end()) out += *next++;
      // Steps past the 's' so that it is not copied as well.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Stored fixed-width fields can end in blanks or NULs; both are dropped so that IDs and formulas
// are quoted without that padding, "130  " becoming "130".
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// A linear search keeps the first-seen order, so the placeholders come left to right with no
// duplicates.
void AddOnce(std::vector<std::string>* out, std::string placeholder) {
  if (std::find(out->begin(), out->end(), placeholder) == out->end())
    out->push_back(std::move(placeholder));
}

// Why `formula` does not compile with `placeholders`, or "" when it does
// or is blank.
std::string CompileFault(const std::string& formula, const std::vector<std::string>& placeholders) {
  // A formula of nothing but whitespace is blank and passes without being compiled.
  if (formula.find_first_not_of(" \t\r\n") == std::string::npos) return "";
  std::string why;
  // The compiler fills `why` only when it refuses.
  return qxgen::Formula::compile(formula, placeholders, &why) ? std::string() : why;
}

}  // namespace

std::string RowFormulaWords(const std::string& rowId, const std::string& why,
                            const std::string& formula) {
  return Fill(kMsgFormulaRow, {rowId, why, formula});
}

std::string ColumnFormulaWords(const std::string& colId, const std::string& setId,
                               const std::string& why, const std::string& formula) {
  return Fill(kMsgFormulaColumn, {colId, setId, why, formula});
}

std::vector<std::string> RowFormulaPlaceholders(const std::string& formula) {
  std::vector<std::string> out;
  // Whatever lies between "{ROW" and the next '}' makes one placeholder. An unclosed "{ROW" stops
  // the scan, so no tokens after it are collected.
  for (size_t p = formula.find("{ROW"); p != std::string::npos; p = formula.find("{ROW", p + 1)) {
    const size_t close = formula.find('}', p + 4);
    if (close == std::string::npos) break;
    AddOnce(&out, formula.substr(p, close - p + 1));
  }
  return out;
}

std::vector<std::string> ColumnFormulaPlaceholders(const std::string& formula) {
  std::vector<std::string> out;
  for (const FormulaRef& r : FindFormulaRefs(formula))
    if (r.number >= 1) AddOnce(&out, "{COL" + r.code + "}");
  return out;
}

std::string RowFormulaFault(const std::string& rowId, const std::string& formula) {
  // The trimmed text is both compiled and quoted, so the message ends with the formula without its
  // padding.
  const std::string text = TrimRight(formula);
  const std::string why = CompileFault(text, RowFormulaPlaceholders(text));
  return why.empty() ? why : RowFormulaWords(TrimRight(rowId), why, text);
}

std::string ColumnFormulaFault(const std::string& colId, const std::string& setId,
                               const std::string& formula) {
  const std::string text = TrimRight(formula);
  const std::string why = CompileFault(text, ColumnFormulaPlaceholders(text));
  return why.empty() ? why : ColumnFormulaWords(TrimRight(colId), TrimRight(setId), why, text);
}

}  // namespace qxdesign
