// The record hooks of QX0190: new-record defaults, the after-put rules and
// the record check of the delivery settings.
#ifndef QXREPT_REPT_HOOKS_H
#define QXREPT_REPT_HOOKS_H

#include <cstdint>
#include <string>

#include "host/status.h"
#include "template/instance.h"

namespace qxrept {

// PAGESIZE values.
inline constexpr int16_t kPaperLetter = 0;
inline constexpr int16_t kPaperA4 = 2;
// The options' measuring units (QX0001 UNITS).
inline constexpr int16_t kUnitInches = 1;
inline constexpr int16_t kUnitCentimetres = 2;

// The paper of a new specification for the machine's country (a locale
// territory, host/locale.h): letter in US, CA, CL, CO, MX and PH and when
// there is no territory, else A4.
int16_t PaperSizeFor(const std::string& territory);

// The measuring unit of the company's options (QX0001, field 10 UNITS,
// read through the options lookup): inches when the company has no options
// table or no options record. 0, or the status of the open, read or get
// that failed.
host::Status OptionsUnit(tmpl::ViewInstance* v, int16_t* unit);

// New-record defaults: the maintenance stamp and SWACTV 1; CURNCODE and
// RATETYPE the company's home currency and default rate type; ROUNDING 1,
// NOCOPIES 1, EMAILMSGID "DEFAULT", FILENAME "$ORGID_$REPORT_$YEAR_$PERIOD";
// the paper size of the machine's country (PaperSizeFor); in the options'
// measuring unit (OptionsUnit) the margins 0.75, 0.75, 1, 0.75 inches and
// the user paper size 8.5 x 11, or 2, 2, 2.55, 2 and 21 x 29.7
// centimetres; and for the page-header lines: lines 4 to
// 10 suppressed when blank, every line may grow, font "<Default>" of 8
// points, white background and border background (palette index 15 with
// components 255), printed on pages 1 to 9999 (column-heading lines too).
// 0, or the status of an options read that failed.
host::Status ReptInitNonBlankFields(tmpl::ViewInstance* v);

// After a put that changed the value: the maintenance stamps; a changed
// CURNCODE has RATETYPE, a changed SWRPTFILE has RPTFILE checked again at
// the next verification. In check mode (pseudo-field 999999997 is 1)
// nothing else. Otherwise DATEINAC when SWACTV went to 0; PAGESIZE 5
// (user-defined) sets SWRPTFILE 1 (and RPTFILE is checked again); a change
// of SWMARGINS sets the margins to 0.35, 0.35, 0.75, 0.5 inches, or 1, 1,
// 2, 1.25 centimetres by the options' unit; the palette rule for the four
// colour families of the page-header lines. 0, or the status of an
// options read that failed.
host::Status ReptPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

// The record check of the page and the delivery settings: a page with a
// margin below 0 or without room between its margins (host/paper.h
// pageSetupFault, in the options' measuring unit: "Invalid input. The left
// margin (MGNLEFT) is -5 inches: a margin cannot be below 0."), then the
// delivery (rept_rules.h CheckDelivery): every failed check posts its
// message (severity 3). VIEW_VERIFY_FAILED (a refused record, as against a
// refused value) when one failed, else 0; the status of an options read
// that failed. Skipped (0) in check mode.
host::Status ReptVerifyEtc(tmpl::ViewInstance* v);

}  // namespace qxrept

#endif  // QXREPT_REPT_HOOKS_H
