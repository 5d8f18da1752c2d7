// The record check of a column set's calculation columns.
//
// Before a column set header is stored, every calculation column (FUNCTION
// 9) must name the columns its calculation type needs: at least one
// operand column for a sum, both ends of a range, the column (and for type
// 2 also the base column) of a percentage. Every missing entry of every
// line is reported, one message each, in line order.
#ifndef QXCOLH_CALC_LINE_CHECK_H
#define QXCOLH_CALC_LINE_CHECK_H

#include <string>
#include <vector>

#include "design/column_line.h"

namespace qxcolh {

using qxdesign::cold::ColumnLine;

struct LineProblemMessage {
  int32_t message;     // text number (column_messages.h)
  std::string column;  // the column's code without blanks, its argument
};

// The problems of `lines`, empty when every calculation column is complete.
std::vector<LineProblemMessage> CheckCalcLines(const std::vector<ColumnLine>& lines);

}  // namespace qxcolh

#endif  // QXCOLH_CALC_LINE_CHECK_H
