// What the rows of a row set name among themselves: the one rule the row
// view applies as a row is typed (its field checks of ROW1 to ROW10,
// ROWFROM, ROWTO, BASEROW and the formula, and its record check of a
// range), the integrity check through that view, and a run over the set
// it has loaded. Whoever holds every row of a set as the user sees it
// asks here; the view puts the record it verifies in place of its stored
// row first.
//
//   A calculation row (TYPE 1): each of ROW1..ROW10, ROWFROM and ROWTO
//   that is not blank names a row of the set other than itself; a list
//   row's (CALCTYPE 0) name closes no cycle.
//   A formula row (TYPE 1, CALCTYPE 2): each "{ROW<id>}" token of its
//   formula names a row of the set and closes no cycle.
//   A range row (TYPE 1, CALCTYPE 1): ROWFROM and ROWTO that name rows
//   of the set name fiscal-data or calculation rows (text 2127: the
//   calculation order places a range by those rows, and one from or to a
//   title has no place); ROWFROM's line comes not after ROWTO's (text
//   2130), and neither the row's own line nor a row that closes a cycle
//   lies inside the range (text 2120). (A blank end is the row view's own
//   record check, texts 2124 and 2125.)
//   A base row (TYPE 6): BASEROW, when not blank, names a fiscal-data or
//   calculation row of the set other than itself.
//
// A cycle is what the calculation order (row_calc_order.h) refuses as
// circular (text 2120): a name closes one when the row it names depends,
// directly or through other rows, on the row that names it.
#ifndef DESIGN_ROW_REFERENCES_H
#define DESIGN_ROW_REFERENCES_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/row_refs.h"

namespace qxdesign::rowd {

// The row view's messages (a %s stands for the row named).
inline constexpr char kCalcRowIsSelf[] =
    "Invalid Input. Calculation Row can not be the current row.";
inline constexpr char kCalcRowMissing[] = "Invalid input. Calculation Row %s does not exist.";
inline constexpr char kBaseRowIsSelf[] = "Invalid Input. Base Row can not be the current row.";
inline constexpr char kBaseRowMissing[] = "Invalid Input. Base Row %s does not exist.";
inline constexpr char kBaseRowType[] =
    "Invalid Input. Base Row must be of type Fiscal Data or Calculation.";
// The calculation row's ID, the ID its token names and the token.
inline constexpr char kFormulaRowMissing[] =
    "Invalid Input. Calculation row %s: row %s of its formula (%s) does not exist.";

// The first name a row holds that the rule refuses.
struct RowRefFault {
  size_t row = 0;     // index of the row into the rows given
  std::string field;  // "ROW1".."ROW10", "ROWFROM", "ROWTO", "BASEROW",
                      // "FORMULA1".."FORMULA3" (the piece its token starts
                      // in), or "" for a range as a whole
  std::string value;  // the field's value without trailing blanks
  std::string words;  // the row view's message, filled in
};

// The rule over the rows of one set. `rows` (every row of the set, in any
// order; a row's place is its SEQNO) is looked at when the rule is made
// and must outlive it. Where two rows share an ID, the ID names the first
// in line order.
class RowSetRule {
 public:
  explicit RowSetRule(const std::vector<RowRefs>& rows);

  // Field `field` of row `i` (rows[i]): a name RowRefFault gives, or
  // "FORMULA" for the whole formula. True when the rule takes its value;
  // else false with *fault. A field the row's type and calculation do not
  // read passes, as does an unknown name.
  bool CheckField(size_t i, std::string_view field, RowRefFault* fault) const;

  // The range of row `i` as a whole (field ""). True when it passes, when
  // an end names no row of the set or no fiscal-data or calculation row
  // (the fields' and the blank ends' checks say so), and for a row that is
  // no range row.
  bool CheckRange(size_t i, RowRefFault* fault) const;

  // Every check of row `i`, in the order the row view verifies them: the
  // fields in field order, then the range. True when all pass; else false
  // with the first refusal.
  bool CheckRow(size_t i, RowRefFault* fault) const;

 private:
  long RowOf(const std::string& id) const;   // the row with that ID, or -1
  long NodeOf(const std::string& id) const;  // the node with that ID, or -1
  bool Circular(size_t i, long named) const;
  bool NameFault(size_t i, std::string_view field, const std::string& value,
                 RowRefFault* fault) const;
  bool FormulaFault(size_t i, RowRefFault* fault) const;

  const std::vector<RowRefs>& rows_;
  std::map<std::string, size_t> rowById_;   // first row in line order
  std::map<std::string, size_t> nodeById_;  // first fiscal-data or calculation row
  std::vector<size_t> part_;                // per row: its strongly connected part
};

// Checks `rows` (every row of one set) row by row in line order with
// RowSetRule::CheckRow. Returns true when every row passes; else false
// with *fault naming the first refusal.
bool CheckRowReferences(const std::vector<RowRefs>& rows, RowRefFault* fault);

}  // namespace qxdesign::rowd

#endif  // DESIGN_ROW_REFERENCES_H
