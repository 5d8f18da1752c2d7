// QX0111, the row set details view: one record per line of a row set,
// keyed by the set's ID and the line number. The view's fields, their
// numbers, tables, keys and presentations are the design library's
// (design/rowd_fields.h, named here in the view's namespace); this header
// adds the view's definition.
//
// The field checks, the record check, the calculated fields and the
// after-put effects are in row_checks.h (the selection criteria check in
// row_selcrit.h); the new-record defaults and segment fields in
// row_defaults.h, the edit masks and selection reset in row_masks.h, the
// colour palette in row_palette.h. Writing lines needs the header's rights
// (the designer's security list).
#ifndef QXROWD_ROWD_VIEW_H
#define QXROWD_ROWD_VIEW_H

#include <cstdint>

#include "account_filter.h"
#include "design/rowd_fields.h"
#include "template/descriptor.h"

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

// The view's definition (rowd_view.cc).
extern const tmpl::ViewDescriptor kView;

}  // namespace qxrowd

#endif  // QXROWD_ROWD_VIEW_H
