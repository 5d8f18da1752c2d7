// klvadmin check: the host's master records a report run reads, held to
// the rules their views keep (host/master_rules.h, host/currency.h).
#ifndef HOST_TOOLS_CHECK_MASTERS_H
#define HOST_TOOLS_CHECK_MASTERS_H

#include <cstdint>
#include <string>

#include "host/host_session.h"

namespace klvadmin {

// Prints one line on stdout for each stored record a run of company `org`
// would stop at, in the run's own words: a record of the company's
// profile (CS0001), account groups (GL0055) or segment values (GL0021)
// its view refuses when verified ("Company SAMINC, view GL0055, record AP:
// GRPCOD -1 is refused (Invalid Input. ...)"), a currency of the system
// whose DECIMALS breaks its rule ("Company SAMINC, table CSCCD, record
// USD: DECIMALS is 99; ...") and an exchange rate that breaks a rate rule
// ("Company SAMINC: the exchange rate ... (table CSCRR) has RATE ...").
// A record that cannot be read, because a stored value does not fit its
// field, is printed in the line its view posts ("Company SAMINC, view
// GL0022, record 000002: SEGLENGTH 2147483647 is refused (the value does
// not fit its field in table GLSEG)") and counts once; the walk goes on
// past it, and a record whose verification could not read it is not
// counted again. A view that does not open or browse is named in a line of
// its own and counts once. Answers the number of lines; the session's
// messages are cleared. Changes no data.
uint64_t MasterRecordFaults(host::HostSession& hs, const std::string& org);

}  // namespace klvadmin

#endif  // HOST_TOOLS_CHECK_MASTERS_H
