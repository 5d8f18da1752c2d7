// The record hooks of QX0190: new-record defaults, the after-put rules and
// the record check of the delivery settings.
#ifndef QXREPT_REPT_HOOKS_H
#define QXREPT_REPT_HOOKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxrept {

// New-record defaults: the maintenance stamp and SWACTV 1; CURNCODE and
// RATETYPE the company's home currency and default rate type; ROUNDING 1,
// NOCOPIES 1, EMAILMSGID "DEFAULT", FILENAME "$ORGID_$REPORT_$YEAR_$PERIOD";
// letter paper (PAGESIZE 0) with the inch margins 0.75, 0.75, 1, 0.75 and
// the user paper size 8.5 x 11; and for the page-header lines: lines 4 to
// 10 suppressed when blank, every line may grow, font "<Default>" of 8
// points, white background and border background (palette index 15 with
// components 255), printed on pages 1 to 9999 (column-heading lines too).
// Always 0.
host::Status ReptInitNonBlankFields(tmpl::ViewInstance* v);

// After a put that changed the value: the maintenance stamps; a changed
// CURNCODE has RATETYPE, a changed SWRPTFILE has RPTFILE checked again at
// the next verification. In check mode (pseudo-field 999999997 is 1)
// nothing else. Otherwise DATEINAC when SWACTV went to 0; PAGESIZE 5
// (user-defined) sets SWRPTFILE 1 (and RPTFILE is checked again); a change
// of SWMARGINS sets the margins to 0.35, 0.35, 0.75, 0.5 inches; the
// palette rule for the four colour families of the page-header lines.
// Always 0.
host::Status ReptPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

// The record check of the delivery settings (rept_rules.h CheckDelivery):
// every failed check posts its message (severity 3). VIEW_CHECK_FAILED
// when one failed, else 0. Skipped (0) in check mode.
host::Status ReptVerifyEtc(tmpl::ViewInstance* v);

}  // namespace qxrept

#endif  // QXREPT_REPT_HOOKS_H
