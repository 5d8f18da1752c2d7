// klvadmin check: the host's master records a report run reads, held to
// the rules their views keep (host/master_rules.h, host/currency.h).
#ifndef HOST_TOOLS_CHECK_MASTERS_H
#define HOST_TOOLS_CHECK_MASTERS_H

#include <cstdint>
#include <string>

#include "host/host_session.h"

namespace klvadmin {

// Prints one line on stdout for each stored record a run of company `org`
// would stop at, in the run's own words:
// - a record of a master view of the company (host::masterRecordViews:
//   profile, account groups, segments, segment values, and of the
//   accounts and fiscal sets those its narrowing leaves: the accounts
//   that may hold a segment value too long, the first fiscal set of each
//   currency; every set when the narrowing meets a set that cannot be
//   read) its view refuses when verified ("Company SAMINC, view GL0055,
//   record AP: GRPCOD -1 is refused (Invalid Input. ...)");
// - every record of those views that cannot be read because a stored
//   value does not fit its field ("Company SAMINC, view GL0055, record
//   AP: GRPCOD 2147483648 is refused (the value does not fit its field in
//   table GLACGRP)"), beyond the narrowing too (a narrowed view is read
//   whole once, one plain walk, as a run reads what it needs of it),
//   named once, the walk going on past it (a record whose verification
//   could not read another record is not counted again: that record
//   counts where its own view is walked);
// - each year of the company's fiscal calendar that is no fiscal year
//   ("Company SAMINC: fiscal year 2025 has 14 periods; ...") or that
//   cannot be read, the walk going on past it;
// - the same of each other company the records of `org` consolidate
//   (check_members.h), each line naming that company, on a link of its
//   own (HostSession::openCompanyLink); one the user may not use is said
//   in a line of its own ("Company SAMLTD, which SAMINC consolidates, is
//   not checked: User INQ has no access to company SAMLTD."), not counted;
// - a currency of the system whose DECIMALS breaks its rule ("Table
//   CSCCD, record USD: DECIMALS is 99; ...") and an exchange rate that
//   breaks a rate rule or cannot be read ("The exchange rate CAD to USD,
//   rate type SP, dated 2025-12-31 (table CSCRR) has RATE ..."): they
//   belong to the system, and their lines name no company.
// A view that does not open or browse is named in a line of its own and
// counts once. Answers the number of lines; the session's messages are
// cleared. Changes no data.
uint64_t MasterRecordFaults(host::HostSession& hs, const std::string& org);

}  // namespace klvadmin

#endif  // HOST_TOOLS_CHECK_MASTERS_H
