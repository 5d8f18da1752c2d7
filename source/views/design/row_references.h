// What the rows of a row set name among themselves, checked over the whole
// set at once: the rule the row view applies to one row as it is typed
// (its field checks of ROW1 to ROW10, ROWFROM, ROWTO and BASEROW), for a
// caller that holds every row of the set in memory, such as a run that
// has loaded them.
//
//   A calculation row (TYPE 1): each of ROW1..ROW10, ROWFROM and ROWTO
//   that is not blank names a row of the set other than itself.
//   A base row (TYPE 6): BASEROW, when not blank, names a fiscal-data or
//   calculation row of the set other than itself.
//
// The texts are the row view's own messages.
#ifndef DESIGN_ROW_REFERENCES_H
#define DESIGN_ROW_REFERENCES_H

#include <string>
#include <utility>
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

// The first name a row holds that the rule refuses.
struct RowRefFault {
  size_t row = 0;     // index of the row into the rows given
  std::string field;  // "ROW1".."ROW10", "ROWFROM", "ROWTO" or "BASEROW"
  std::string value;  // the name, without trailing blanks
  std::string words;  // the row view's message, its %s filled in
};

// Checks `rows` (every row of one set, in line order) row by row, and each
// row's fields in field order (ROW1..ROW10, ROWFROM, ROWTO, BASEROW).
// Returns true when every name passes; else false with *fault naming the
// first that does not.
bool CheckRowReferences(const std::vector<RowRefs>& rows, RowRefFault* fault);

}  // namespace qxdesign::rowd

#endif  // DESIGN_ROW_REFERENCES_H
