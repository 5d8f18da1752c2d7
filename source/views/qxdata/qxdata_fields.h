// The names this view's modules share: its fields, composite slots,
// codes and message texts. A bottom header: it includes no module of this
// folder's own that reaches back, so the hooks and checks include it and
// only the view's definition (data_view.cc), at the top, wires them together.
#ifndef QXDATA_QXDATA_FIELDS_H
#define QXDATA_QXDATA_FIELDS_H

#include <cstdint>

#include "design/data_fields.h"

namespace qxdata {

inline constexpr char kViewId[] = "QX0130";
// The view's fields (design/data_fields.h).
using qxdesign::data::Field;
using enum qxdesign::data::Field;
using qxdesign::data::kCalcFields;
using qxdesign::data::kCalcRecordLength;
using qxdesign::data::kRecordLength;
using qxdesign::data::kSegments;
using qxdesign::data::kStoredFields;
using qxdesign::data::kTextBase;
using qxdesign::data::SegDesc;
using qxdesign::data::SegFrom;
using qxdesign::data::SegId;
using qxdesign::data::SegLen;
using qxdesign::data::SegSwCon;
using qxdesign::data::SegTo;
using qxdesign::data::SegType;

enum Composite : int32_t {
  kSegmentsView = 0,  // GL0022
  kGroupsView = 1,    // QX0010
  kCompositeCount = 2,
};

// SORTBY 3 generates one report per company.
inline constexpr int16_t kSortByCompany = 3;

}  // namespace qxdata

#endif  // QXDATA_QXDATA_FIELDS_H
