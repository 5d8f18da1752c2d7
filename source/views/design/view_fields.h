// The view fields of the design views, at run time.
//
// The field tables of the row set views (QX0110, QX0111), the column set
// views (QX0120, QX0121), the data definitions (QX0130) and the report
// specifications (QX0190) are constants of the design library
// (rowh_fields.h, rowd_fields.h, colh_fields.h, cold_fields.h,
// data_fields.h, rept_fields.h), built at compile time. This is the same
// list once more for callers that need a view's fields as data: the
// generator's work tables QXROWD and QXCOLD (every view field of QX0111
// and QX0121, stored and calculated) and its copies of a request's
// specification. Field n of the list is view field n, exactly as the
// running view reports it (its name, type, size and decimals, op 7, and
// its key 0, op 23).
#ifndef DESIGN_VIEW_FIELDS_H
#define DESIGN_VIEW_FIELDS_H

#include <cstdint>
#include <vector>

#include "design/output_catalogue.h"

namespace qxdesign {

enum class DesignView : uint8_t { kRowh, kRowd, kColh, kCold, kData, kRept };
inline constexpr DesignView kDesignViews[] = {DesignView::kRowh, DesignView::kRowd,
                                              DesignView::kColh, DesignView::kCold,
                                              DesignView::kData, DesignView::kRept};

struct DesignViewFields {
  const char* viewId;                // "QX0111"
  std::vector<OutputColumn> fields;  // fields[i] is view field i + 1
  std::vector<int32_t> key;          // key 0's view field numbers, in key order
};

// The fields and key 0 of design view `v`.
DesignViewFields FieldsOf(DesignView v);

}  // namespace qxdesign

#endif  // DESIGN_VIEW_FIELDS_H
