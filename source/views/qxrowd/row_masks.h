// What a row's selections mean for the entry of their values: the edit
// masks of SELECTFRn and SELECTTOn follow SELECTBYn and the company's
// segment lengths, and a change of SELECTBYn starts the selection over as
// the whole range of the new kind.
//
//   SELECTBYn        mask of SELECTFRn, SELECTTOn     SELECTTOn after a change
//   2, 3 (groups)    "%-12N"                          12 "Z"
//   5..14 (seg k)    "%-<SEGkLEN>N" for 1..14,        SEGkLEN "Z"
//                    else "%-15N"
//   anything else    the field's own ("%-45X")        45 "Z"
//
// The masks are answered by the view's presentation hook, so a client
// asking for the presentation, a put, a verification and the template's
// field-list set-up all see the same mask.
#ifndef QXROWD_ROW_MASKS_H
#define QXROWD_ROW_MASKS_H

#include <cstdint>

#include "template/descriptor.h"
#include "template/instance.h"

namespace qxrowd {

// Text numbers (application QX) of the masks "%-1N" .. "%-15N": the mask
// of width w is kTextWidthMask1 + w - 1.
inline constexpr int32_t kTextWidthMask1 = 3560;
inline constexpr int kWidthMasks = 15;

// The presentation hook of QX0111 (PresentationEtc): the mask of the
// selection value fields as the table above gives it, and every other
// field's (and every other case's) presentation from its attribute entry.
// `field` is a valid view field.
const tmpl::EditRecord* rowdPresentationEtc(tmpl::ViewInstance* v, int32_t field);

// The mask record of SELECTFRn/SELECTTOn for selection `n` (1..4) of the
// current record, nullptr when the field keeps its own presentation.
const tmpl::EditRecord* rowdSegmentMask(tmpl::ViewInstance* v, int n);

// SELECTBYn changed: SELTYPEn 0, SELECTFRn blank, SELECTTOn "Z" over the
// width of the new kind and blank after it, GRPCATFRn and GRPCATTOn 0;
// written straight into the record (no puts, no checks). The presentation
// of SELECTFRn and SELECTTOn is marked changed for the instance's
// subscribers.
void rowdResetSelection(tmpl::ViewInstance* v, int n);

// The after-put effect for `field`: when it is a SELECTBYn,
// rowdResetSelection(n) and true; false for every other field.
bool rowdSelectionPut(tmpl::ViewInstance* v, int32_t field);

}  // namespace qxrowd

#endif  // QXROWD_ROW_MASKS_H
