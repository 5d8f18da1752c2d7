// Field checks shared by the views that describe what a report covers:
// the report specification (currency), the data definition and the
// generation request (company group, segments printed separately).
//
// Each check is a FieldCheck body: VIEW_OK for a valid value; an invalid
// one has posted its message (severity 3) and answers VIEW_CHECK_FAILED,
// or the error that kept the check from running (a lookup view that
// cannot be opened, a system database that cannot be reached). The record
// of the calling view is only read.
#ifndef TEMPLATE_REQUEST_CHECKS_H
#define TEMPLATE_REQUEST_CHECKS_H

#include <cstdint>

#include "host/status.h"
#include "instance.h"

namespace tmpl {

inline constexpr char kMsgTooManySeparate[] =
    "Invalid input. A maximum of four G/L segments can be printed separately at any one time.";

// The most segments printed separately (a segment switch other than 1).
inline constexpr int kMaxSeparateSegments = 4;

// A currency code (3 characters, blank-padded or NUL-ended), trimmed: not
// blank ("Invalid input. <label> cannot be blank.") and a currency of the
// installation, read on the session's system link ("Invalid input.
// <label> <code> does not exist.").
host::Status CheckCurrencyCode(ViewInstance* v, const void* value, const char* label);

// Where a view keeps what the company group rule reads: its SORTBY and
// SWCOYGRP fields and the composite of the company group headers (QX0010,
// key field 1, active switch field 3).
struct CompanyGroupRule {
  int32_t sortByField;
  int32_t swCoyGrpField;
  int32_t groupsComposite;
};

// SORTBY 3 (one report per company) picks its companies by group when
// SWCOYGRP is not 0.
inline constexpr int16_t kSortByCompany = 3;

// COYGROUP (12 characters): when the record's SORTBY is 3 and its
// SWCOYGRP is not 0, an active company group labelled "Company Group"
// (blank refused); any value otherwise.
host::Status CheckCompanyGroup(ViewInstance* v, const CompanyGroupRule& rule, const void* value);

// Where a view keeps its ten segment switches: SEGnSWCON of segment n is
// field first + stride (n - 1).
struct SegmentSwitches {
  int32_t first;
  int32_t stride;
};

// A segment switch `field` (one of the ten) taking `value` (16-bit): 1
// (consolidated) always passes; 0 (printed separately) passes while fewer
// than four of the other nine switches are 0, else kMsgTooManySeparate.
// Any other value is refused with the template's not-in-list message: the
// switch has this check in place of its list check.
host::Status CheckSeparateSegments(ViewInstance* v, const SegmentSwitches& switches, int32_t field,
                                   const void* value);

}  // namespace tmpl

#endif  // TEMPLATE_REQUEST_CHECKS_H
