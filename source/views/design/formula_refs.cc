// Column placeholders in formulas (formula_refs.h).
#include "design/formula_refs.h"

#include "design/column_codes.h"

namespace qxdesign {

namespace {

constexpr std::string_view kOpen = "{COL";
// A '}' further than four characters past "{COL" makes no placeholder.
constexpr size_t kMaxCodeChars = 4;  // a little more than a code, to report bad ones

}  // namespace

std::vector<FormulaRef> FindFormulaRefs(std::string_view formula) {
  std::vector<FormulaRef> out;
  size_t at = formula.find(kOpen);
  while (at != std::string_view::npos) {
    const size_t codeStart = at + kOpen.size();
    const size_t close = formula.find('}', codeStart);
    // "{COLABCDE}" holds five characters and is skipped; the search then restarts one character
    // on, so a later "{COL" is still found.
    if (close != std::string_view::npos && close - codeStart <= kMaxCodeChars) {
      const std::string code(formula.substr(codeStart, close - codeStart));
      const bool blankInside = code.find(' ') != std::string::npos;
      // An empty code or one holding a blank is no column and is not passed to ColumnNumber.
      const int number = blankInside || code.empty() ? kNotAColumn : ColumnNumber(code);
      out.push_back({at, close + 1 - at, code, number});
      // The search resumes after the brace, so placeholders never overlap.
      at = formula.find(kOpen, close + 1);
    } else {
      at = formula.find(kOpen, at + 1);
    }
  }
  return out;
}

std::string RewriteFormulaRefs(std::string_view formula, const std::function<int(int)>& map) {
  std::string out;
  size_t copied = 0;
  for (const FormulaRef& r : FindFormulaRefs(formula)) {
    // Non-column placeholders leave `copied` unchanged, so they are copied verbatim with the text
    // around them.
    if (r.number < 1) continue;
    out.append(formula.substr(copied, r.pos - copied));
    out.append(kOpen);
    out.append(ColumnName(map(r.number)));
    out.push_back('}');
    copied = r.pos + r.length;
  }
  // The tail after the last rewritten placeholder, or the whole formula when there is none.
  out.append(formula.substr(copied));
  return out;
}

}  // namespace qxdesign
