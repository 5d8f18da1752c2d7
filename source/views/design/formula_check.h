// Whether the formula of a calculation row (QX0111, TYPE 1 CALCTYPE 2) or
// of a calculation column (QX0121, FUNCTION 9 CALCTYPE 4) compiles: the
// one rule the row and column views apply when a formula is typed and when
// a stored one is verified (so that `klvadmin check` names it and a run
// stops at it before it calculates), and the generator applies when it
// compiles the formula to evaluate it. All three refuse it in the same
// words, these:
//
//   Invalid Input. The formula of calculation row 130 cannot be evaluated
//   (ERR007 - Invalid token sequence: '+' and '*'): {ROW110} +* {ROW120}
//   Invalid Input. The formula of column C of column set CYPYV cannot be
//   evaluated (...): {COLA} +* {COLB}
//
// The formula is compiled by the formula evaluator (formula.h) with a
// variable for each placeholder it holds: for a row every "{ROW<id>}"
// token (whether it names a row of the set is the set's own rule,
// design/row_references.h), for a column every "{COL<code>}" whose code is
// a column A to CU (design/formula_refs.h). A blank formula compiles here:
// a calculation without one is the run's warning, not a refusal.
#ifndef DESIGN_FORMULA_CHECK_H
#define DESIGN_FORMULA_CHECK_H

#include <string>
#include <vector>

namespace qxdesign {

// The words, "%s" standing for the row's ID (or the column's code and its
// set's ID), the evaluator's reason and the formula.
inline constexpr char kMsgFormulaRow[] =
    "Invalid Input. The formula of calculation row %s cannot be evaluated (%s): %s";
inline constexpr char kMsgFormulaColumn[] =
    "Invalid Input. The formula of column %s of column set %s cannot be evaluated (%s): %s";

// The words of a row formula the evaluator refused for `why`.
std::string RowFormulaWords(const std::string& rowId, const std::string& why,
                            const std::string& formula);

// The words of a column formula the evaluator refused for `why`.
std::string ColumnFormulaWords(const std::string& colId, const std::string& setId,
                               const std::string& why, const std::string& formula);

// The placeholders a row formula is compiled with: each distinct
// "{ROW<id>}" token, left to right.
std::vector<std::string> RowFormulaPlaceholders(const std::string& formula);

// The placeholders a column formula is compiled with: each distinct
// "{COL<code>}" of a column A to CU, left to right.
std::vector<std::string> ColumnFormulaPlaceholders(const std::string& formula);

// The refusal of row `rowId`'s formula (trailing blanks dropped), or ""
// when it compiles or is blank.
std::string RowFormulaFault(const std::string& rowId, const std::string& formula);

// The refusal of column `colId` of set `setId`'s formula, or "" when it
// compiles or is blank.
std::string ColumnFormulaFault(const std::string& colId, const std::string& setId,
                               const std::string& formula);

}  // namespace qxdesign

#endif  // DESIGN_FORMULA_CHECK_H
