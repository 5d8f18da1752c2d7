// The names this view's modules share: its fields, composite slots,
// codes and message texts. A bottom header: it includes no module of this
// folder's own that reaches back, so the hooks and checks include it and
// only the view's definition (rowh_view.cc), at the top, wires them together.
#ifndef QXROWH_QXROWH_FIELDS_H
#define QXROWH_QXROWH_FIELDS_H

#include <cstdint>

#include "design/rowh_fields.h"

namespace qxrowh {

// The view's fields (design/rowh_fields.h).
using qxdesign::rowh::CustCol;
using qxdesign::rowh::Field;
using enum qxdesign::rowh::Field;
using qxdesign::rowh::kCalcFieldCount;
using qxdesign::rowh::kCalcRecordLength;
using qxdesign::rowh::kCustomColours;
using qxdesign::rowh::kStoredFieldCount;
using qxdesign::rowh::kStoredRecordLength;
using qxdesign::rowh::kTextBase;
using qxdesign::rowh::kViewFieldCount;

// PROCESSCMD values.
enum Command : int16_t {
  kCmdNone = 0,
  kCmdCalcOrder = 1,
  kCmdRenumber = 2,
  kCmdMoveUp = 3,
  kCmdMoveDown = 4,
  kCmdCopySet = 5,
};

// The defaults of the renumbering arguments on a new record.
inline constexpr int16_t kDefaultRenStart = 10;
inline constexpr int16_t kDefaultRenStep = 10;

}  // namespace qxrowh

#endif  // QXROWH_QXROWH_FIELDS_H
