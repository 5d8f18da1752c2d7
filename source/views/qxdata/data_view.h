// QX0130, data definitions (deliverable QXDATA): which accounts, account
// groups, segments and companies a report covers. The fields, their
// tables, key and presentations are the design library's
// (design/data_fields.h).
//
// Composites, both opened on demand on the company link: 0 GL0022 (the
// account segments), 1 QX0010 (company group headers). The view answers 0
// composites, answers Dirty itself and stamps on update.
#ifndef QXDATA_DATA_VIEW_H
#define QXDATA_DATA_VIEW_H

#include <cstdint>

#include "design/data_fields.h"
#include "template/descriptor.h"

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

extern const tmpl::ViewDescriptor kView;

}  // namespace qxdata

#endif  // QXDATA_DATA_VIEW_H
