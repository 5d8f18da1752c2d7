// Telling the administrator which accounts of a company have no group
// category: the predefined statements show them only in their rows for
// unclassified accounts, never under a category.
#ifndef HOST_TOOLS_UNCLASSIFIED_H
#define HOST_TOOLS_UNCLASSIFIED_H

#include <string>
#include <vector>

#include "host/session.h"
#include "host/status.h"

namespace klvadmin {

// Prints one warning line on stdout for every account of each company of
// `orgs` whose group category is 0, company by company in account order, found through the account
// view by its ID (GL0110, browsed with the filter "GRPCAT = 0"), e.g.
//   warning: SAMINC account 1800 "Suspense" has no group category (no
//   account group); the statements show it among the unclassified accounts
// (one line). Nothing is printed, and 0 returned, when the account view is
// not the product's extension (no group categories to ask about). Returns
// 0, else the status of the first company that failed with *why (may be
// nullptr) set; the view's messages stay on the session for the caller's
// report.
host::Status warnUnclassifiedAccounts(host::SessionId s, const std::vector<std::string>& orgs,
                                      std::string* why);

}  // namespace klvadmin

#endif  // HOST_TOOLS_UNCLASSIFIED_H
