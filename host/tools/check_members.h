// klvadmin check: the other companies a run of one company reads, whose
// master records stop that run as its own do (check_masters.h).
#ifndef HOST_TOOLS_CHECK_MEMBERS_H
#define HOST_TOOLS_CHECK_MEMBERS_H

#include <string>
#include <vector>

#include "host/host_session.h"

namespace klvadmin {

// The companies of the installation, other than `org` (the signed-on
// company of `hs`), that the records of `org` consolidate, in ID order,
// each once:
// - every member of a company group (QX0010 and its lines QX0011, ORGID),
//   which a data definition (SWCOYGRP 1) or a column (COYREFTYPE 2) takes;
// - the company of a column of one company (QX0121 COYREFTYPE 1, COYRANGE
//   0, ORGID), and every company of a column's range of companies
//   (COYRANGE 1, ORGID to ORGIDTO);
// - every company of the range of a data definition that reports by
//   company (QX0130 SORTBY 3, SWCOYGRP 0, COYFROM to COYTO).
// A blank end of a range leaves it open on that side. A code naming no
// company names none here (its own view's check names it). The product's
// views are read through `hs` by view ID; a view that does not open or
// read (the product not activated) adds nothing. The session's messages
// are cleared.
std::vector<std::string> ConsolidatedCompanies(host::HostSession& hs, const std::string& org);

}  // namespace klvadmin

#endif  // HOST_TOOLS_CHECK_MEMBERS_H
