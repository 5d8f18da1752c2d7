// Inserting and deleting a column of a column set, with its references.
//
// Columns are keyed by their letter code, so inserting a column at code n
// moves every column from n on one code up, and deleting column n moves
// every column after it one code down. Every reference to a moved column
// moves with it: the heading spans (HDRTO1..10), operand columns
// (COL1..14), ranges (COLFROM, COLTO), percentage bases (COLPER1, COLPER2)
// and the "{COLx}" placeholders of formulas. These functions work out the
// lines after the change, or refuse it with a message, without touching
// storage: the header's commands write the result through the detail view.
//
// Refusals (nothing changes):
// - the code given is not a column code (blank, lower-case, digits, past CU);
// - insert: the set already has a column CU (it would be pushed out), or a
//   reference names CU (it would have no code to move to);
// - delete: the column does not exist, or another column's operand,
//   percentage base or formula names it (it would silently name its
//   neighbour); a range that only consists of the deleted column counts as
//   such a reference;
// - a formula that would grow past its 1024 characters;
// - a reference that is not a column code (it cannot be moved safely).
// A range that merely starts or ends at the deleted column shrinks to the
// columns left, and a heading span ending at it ends one column earlier.
//
// Deleting the empty columns (FUNCTION 0 and every heading blank) takes
// them out and moves nothing: the columns that stay keep their codes,
// which formulas, other column sets' calculations and saved layouts may
// name. The calculation order and the generator take a set with gaps in
// its codes as it is (design/column_calc_order.h). What an empty column
// itself still names (it shows nothing and is going away) is no
// reference; a column that stays and names an empty column as an operand,
// a percentage base, a formula placeholder or a range of that column alone
// refuses the whole command (it would name a column the set no longer
// has). A heading span or a wider range that merely reaches over an empty
// column stays as it is: it covers the columns that are there.
#ifndef QXCOLH_COLUMN_SHIFT_H
#define QXCOLH_COLUMN_SHIFT_H

#include <string>
#include <string_view>
#include <vector>

#include "design/column_line.h"

namespace qxcolh {

using qxdesign::cold::ColumnLine;

struct ShiftResult {
  bool ok = false;
  std::vector<ColumnLine> lines;     // every line after the change (ok only), in the input order
  std::vector<std::string> deleted;  // codes (as before the change) of the lines deleted
  int32_t message = 0;               // text number (column_messages.h) when refused
  std::vector<std::string> args;
};

// Makes room for a new column at code `at`.
ShiftResult InsertColumn(const std::vector<ColumnLine>& lines, std::string_view at);

// Deletes the column with code `at` and closes the gap.
ShiftResult DeleteColumn(const std::vector<ColumnLine>& lines, std::string_view at);

// Deletes every empty column, the others keeping their codes; ok with
// nothing deleted when the set has no empty column.
ShiftResult DeleteEmptyColumns(const std::vector<ColumnLine>& lines);

}  // namespace qxcolh

#endif  // QXCOLH_COLUMN_SHIFT_H
