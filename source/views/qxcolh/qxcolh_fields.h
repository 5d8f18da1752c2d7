// The names this view's modules share: its fields, composite slots,
// codes and message texts. A bottom header: it includes no module of this
// folder's own that reaches back, so the hooks and checks include it and
// only the view's definition (qxcolh_view.cc), at the top, wires them together.
#ifndef QXCOLH_QXCOLH_FIELDS_H
#define QXCOLH_QXCOLH_FIELDS_H

#include <cstdint>

#include "design/colh_fields.h"

namespace qxcolh {

// The view's fields (design/colh_fields.h).
using qxdesign::colh::kCalcRecordLength;
using qxdesign::colh::kColSetId;
using qxdesign::colh::kCopyTo;
using qxdesign::colh::kCustCol1;
using qxdesign::colh::kDesc;
using qxdesign::colh::kFieldCount;
using qxdesign::colh::kNoHeaders;
using qxdesign::colh::kPColId;
using qxdesign::colh::kProcessCmd;
using qxdesign::colh::kRecordLength;
using qxdesign::colh::kSecBgCol1;
using qxdesign::colh::kSpanLike1;
using qxdesign::colh::kStoredFields;
using qxdesign::colh::kSupress1;
using qxdesign::colh::kSwActv;
using qxdesign::colh::kTextBase;
using qxdesign::colh::kTopoSort;

// Composite slots.
inline constexpr int32_t kDetailSlot = 0;
inline constexpr int32_t kLookupSelf = 1;
inline constexpr int32_t kLookupLines = 2;

}  // namespace qxcolh

#endif  // QXCOLH_QXCOLH_FIELDS_H
