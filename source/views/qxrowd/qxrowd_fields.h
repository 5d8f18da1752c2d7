// The names this view's modules share: its fields, composite slots,
// codes and message texts. A bottom header: it includes no module of this
// folder's own that reaches back, so the hooks and checks include it and
// only the view's definition (rowd_view.cc), at the top, wires them together.
#ifndef QXROWD_QXROWD_FIELDS_H
#define QXROWD_QXROWD_FIELDS_H

#include <cstdint>

#include "account_filter.h"
#include "design/rowd_fields.h"

namespace qxrowd {

// The view's fields (design/rowd_fields.h).
using qxdesign::rowd::Field;
using qxdesign::rowd::kCalcFieldCount;
using qxdesign::rowd::kCalcRecordLength;
using qxdesign::rowd::kStoredFieldCount;
using qxdesign::rowd::kStoredRecordLength;
using qxdesign::rowd::kStoredViewFields;
using qxdesign::rowd::kTextBase;
using qxdesign::rowd::kViewFieldCount;
using enum qxdesign::rowd::Field;
using qxdesign::rowd::FormulaPiece;
using qxdesign::rowd::GrpCatFr;
using qxdesign::rowd::GrpCatTo;
using qxdesign::rowd::kRowRefs;
using qxdesign::rowd::Member;
using qxdesign::rowd::OptField;
using qxdesign::rowd::Row;
using qxdesign::rowd::RowOp;
using qxdesign::rowd::Section;
using qxdesign::rowd::SegDesc;
using qxdesign::rowd::SegId;
using qxdesign::rowd::SegLen;
using qxdesign::rowd::SegType;
using qxdesign::rowd::SelCritPiece;
using qxdesign::rowd::SelectBy;
using qxdesign::rowd::SelectFr;
using qxdesign::rowd::SelectTo;
using qxdesign::rowd::SelType;
using enum qxdesign::rowd::Member;
using enum qxdesign::rowd::Section;
using qxdesign::rowd::kSectionFirstField;
using qxdesign::rowd::kSectionMembers;
using qxdesign::rowd::SectionField;

}  // namespace qxrowd

#endif  // QXROWD_QXROWD_FIELDS_H
