// Column placeholders in a calculation column's formula.
//
// A formula names columns by placeholders "{COL" + letter code + "}", for
// example "{COLA} - {COLAB}". These helpers find every placeholder and
// rewrite the codes they carry, so that the order check and the column
// insert and delete commands treat formula references exactly like the
// reference fields.
#ifndef DESIGN_FORMULA_REFS_H
#define DESIGN_FORMULA_REFS_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qxdesign {

// One placeholder: where it starts, how long it is (with the braces), the
// code between "{COL" and "}" and its number (design/column_codes.h; kNotAColumn
// for anything that is not a column code, "{COL}" and "{COLa}" included).
struct FormulaRef {
  size_t pos;
  size_t length;
  std::string code;
  int number;
};

// Every placeholder of `formula`, left to right. A "{COL" without a closing
// brace within the next four characters is not a placeholder.
std::vector<FormulaRef> FindFormulaRefs(std::string_view formula);

// `formula` with the code of every placeholder replaced by
// ColumnName(map(number)); placeholders whose code is not a column code
// are left as they are.
std::string RewriteFormulaRefs(std::string_view formula, const std::function<int(int)>& map);

}  // namespace qxdesign

#endif  // DESIGN_FORMULA_REFS_H
