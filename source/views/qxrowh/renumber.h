// Renumbering the rows of a row set: every row gets the ID start, start +
// step, start + 2 step, ... in line order, and every reference to a row
// moves with it: ROW1..ROW10, ROWFROM, ROWTO, BASEROW and the "{ROW<id>}"
// tokens of formulas.
//
// The plan is computed on a copy of the rows and either applies as a
// whole or not at all: the caller writes the new IDs and references of all
// rows in one transaction. A set is refused, unchanged, when:
//   - start < 0, step = 0 or step < 0 (the input messages);
//   - a new ID would be longer than 12 characters;
//   - a reference naming no row of the set would, after renumbering, name
//     a row that it did not name before (it equals one of the new IDs), so
//     the user must correct it first;
//   - a rewritten formula would no longer fit its 750 characters.
// References that name no row and collide with nothing stay as they are.
#ifndef QXROWH_RENUMBER_H
#define QXROWH_RENUMBER_H

#include <string>
#include <utility>
#include <vector>

#include "design/row_refs.h"

namespace qxrowh {

using qxdesign::rowd::RowProblem;
using qxdesign::rowd::RowRefs;

struct RenumberPlan {
  // (old ID, new ID) per row, in line order.
  std::vector<std::pair<std::string, std::string>> map;
  // The rows with their new IDs and rewritten references, in line order.
  std::vector<RowRefs> rows;
};

// Plans the renumbering of `rows` (in line order) from `start` by `step`.
// Returns true with *plan filled; false with *problem filled (and *plan
// untouched) when the set is refused.
bool rowhRenumber(const std::vector<RowRefs>& rows, int32_t start, int32_t step, RenumberPlan* plan,
                  RowProblem* problem);

// `ref` renamed through `map` (the new ID of the first pair whose old ID
// equals it); a blank reference or one no pair names comes back as it is.
std::string rowhRenameRef(const std::string& ref,
                          const std::vector<std::pair<std::string, std::string>>& map);

// `formula` with each "{ROW<id>}" token whose id the map names rewritten
// to the new ID; every other character is kept. All tokens are rewritten
// from the original text at once, so a new ID that equals another old ID
// is never renamed twice.
std::string RenameFormulaTokens(const std::string& formula,
                                const std::vector<std::pair<std::string, std::string>>& map);

}  // namespace qxrowh

#endif  // QXROWH_RENUMBER_H
