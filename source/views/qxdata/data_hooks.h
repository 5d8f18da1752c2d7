// The field checks and hooks of QX0130 (data_view.h).
//
// The checks answer VIEW_OK for a valid value; an invalid one has posted
// its message (severity 3) and answers VIEW_CHECK_FAILED, or the error
// that kept the check from running.
#ifndef QXDATA_DATA_HOOKS_H
#define QXDATA_DATA_HOOKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxdata {

// COYGROUP: when SORTBY is 3 and SWCOYGRP is not 0, an active company
// group (QX0010) named "Company Group"; any value otherwise (the shared
// rule of template/request_checks.h).
host::Status dataCheckCoyGroup(tmpl::ViewInstance* v, int32_t field, const void* value);

// SEGnSWCON: 1 always; 0 only while fewer than four of the other nine
// segments are printed separately; any other value refused (the shared
// rule of template/request_checks.h).
host::Status dataCheckSegSeparate(tmpl::ViewInstance* v, int32_t field, const void* value);

// New-record defaults: the stamps, the switches, the "Z" upper bounds and
// the company's active account segments (GL0022) in SEG1.. with their
// upper bounds; then every SEGnSWCON 1. A failing browse or put returns
// its status (the SEGnSWCON defaults are then not set).
host::Status DataInitNonBlankFields(tmpl::ViewInstance* v);

// After a put that changed its field: SWACTV 0 stamps DATEINAC; SWACTV
// and SWCONSOL reset the segment switches; SORTBY also forces
// consolidation first.
host::Status DataPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

// The record check: every from/to range (accounts, account groups, group
// sort codes, companies, segments 1 to 10) selects something
// (design/range_check.h); the first whose start comes after its end posts
// its message (severity 3) and answers VIEW_VERIFY_FAILED, else 0.
host::Status DataVerifyEtc(tmpl::ViewInstance* v);

// After the table was created: writes the sample data definition CSG over
// the sample companies SAMINC to SAMLTD. Returns the first error.
host::Status dataCreateDefault(tmpl::ViewInstance* v);

}  // namespace qxdata

#endif  // QXDATA_DATA_HOOKS_H
