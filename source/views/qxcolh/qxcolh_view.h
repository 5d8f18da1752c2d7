// QX0120, column set headers: the view's definition data.
//
// The fields, their tables, key and presentations are the design library's
// (design/colh_fields.h). Composites: 0 the column lines
// QX0121 (detail), 1 a second QX0120 and 2 a second QX0121 (lookups).
#ifndef QXCOLH_QXCOLH_VIEW_H
#define QXCOLH_QXCOLH_VIEW_H

#include <cstdint>

#include "design/colh_fields.h"
#include "template/descriptor.h"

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

extern const tmpl::ViewDescriptor kView;

}  // namespace qxcolh

#endif  // QXCOLH_QXCOLH_VIEW_H
