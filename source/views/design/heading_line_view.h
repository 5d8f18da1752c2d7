// The definition of the column-heading views QX0411..QX0415: heading line
// `Line` (1..5) of each section of a generated run, in table QXHDR<Line>.
// The five views are alike but for their ID, table and texts; each
// plug-in (qxhdr1..qxhdr5) exports HeadingLineView<n>::kView. The five
// share one set of field labels.
#ifndef DESIGN_HEADING_LINE_VIEW_H
#define DESIGN_HEADING_LINE_VIEW_H

#include "output_view.h"

namespace qxdesign {

inline constexpr int32_t kHeadingTextBase = 14000;   // QX0411; each next view 10 on
inline constexpr int32_t kHeadingLabelBase = 14100;  // field n's label: base + n

// The definition of the view of heading line `line`.
constexpr OutputViewDef HeadingLineDef(int line) {
  return {
      .viewId = {'Q', 'X', '0', '4', '1', static_cast<char>('0' + line), '\0'},
      .table = {'Q', 'X', 'H', 'D', 'R', static_cast<char>('0' + line), '\0'},
      .textBase = kHeadingTextBase + 10 * (line - 1),
      .labelBase = kHeadingLabelBase,
  };
}

template <int Line>
struct HeadingLineView
    : OneTableOutputView<HeadingLineDef(Line), HeadingTable, kHeadingKeys, kHeadingViewFields> {
  static_assert(Line >= 1 && Line <= 5, "heading lines 1 to 5");
};

}  // namespace qxdesign

#endif  // DESIGN_HEADING_LINE_VIEW_H
