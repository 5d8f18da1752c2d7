// Whether a formula compiles: the refusal the row and column views and the
// generator share, for a table of formulas.
#include "design/formula_check.h"

#include <gtest/gtest.h>

#include <string>

namespace qxdesign {
namespace {

TEST(FormulaCheck, AFormulaThatDoesNotCompileIsRefusedInOneSentence) {
  const std::string deep = std::string(450, '(') + "{COLA}" + std::string(450, ')');
  struct Case {
    const char* what;
    std::string formula;
    const char* reason;  // nullptr: the formula compiles
  } const cases[] = {
      {"rows added", "{ROW110} + {ROW120}", nullptr},
      {"a product without an operator", "{ROW110}{ROW120} / 2", nullptr},
      {"a token naming no row still compiles", "{ROWNOSUCH} * 2", nullptr},
      {"blank", "   ", nullptr},
      {"two operators", "{ROW110} +* {ROW120}", "ERR007 - Invalid token sequence: '+' and '*'"},
      {"a bracket left open", "({ROW110} + 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fault = RowFormulaFault("130  ", c.formula + "   ");
    if (c.reason == nullptr) {
      EXPECT_EQ(fault, "");
      continue;
    }
    const std::string head =
        "Invalid Input. The formula of calculation row 130 cannot be evaluated (";
    EXPECT_EQ(fault.rfind(head + c.reason, 0), 0u) << fault;
    EXPECT_EQ(fault.substr(fault.size() - c.formula.size() - 3), "): " + c.formula) << fault;
  }
  // A column's formula names its column and set; a code that is no column
  // is no placeholder, so the formula does not compile.
  EXPECT_EQ(ColumnFormulaFault("C", "CYPYV", "{COLA} - {COLCU}"), "");
  EXPECT_EQ(ColumnFormulaFault("C", "CYPYV", "{COLA} +* {COLB}"),
            "Invalid Input. The formula of column C of column set CYPYV cannot be evaluated "
            "(ERR007 - Invalid token sequence: '+' and '*'): {COLA} +* {COLB}");
  EXPECT_NE(ColumnFormulaFault("C", "CYPYV", "{COLA} + {COLZZ}"), "");
  // Nested deeper than the evaluator goes: refused, not a crash.
  const std::string nested = ColumnFormulaFault("C", "CYPYV", deep);
  EXPECT_NE(nested.find("stack depth"), std::string::npos) << nested.substr(0, 200);
  EXPECT_EQ(RowFormulaPlaceholders("{ROW1}+{ROW1}*{ROW2}"),
            (std::vector<std::string>{"{ROW1}", "{ROW2}"}));
  EXPECT_EQ(ColumnFormulaPlaceholders("{COLA}+{COLZZ}+{COLA}"), std::vector<std::string>{"{COLA}"});
}

}  // namespace
}  // namespace qxdesign
