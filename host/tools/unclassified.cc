// The warning lines for accounts without a group category (unclassified.h).
#include "unclassified.h"

#include <cstdio>
#include <cstring>

#include "host/link.h"
#include "host/runtime.h"
#include "host/status.h"

namespace klvadmin {
namespace {

// Fields of the account view (the host's account fields, in its order).
constexpr int32_t kAcctId = 1;       // 45 characters
// Field numbers are positions in the account view passed to viewGet. The sizes after them are the
// buffer lengths GetText is called with.
constexpr int32_t kAcctDesc = 3;     // 60
constexpr int32_t kActiveSw = 6;     // int16, 1 active
constexpr int32_t kAcctGrpCod = 16;  // 12

// Prefills size blanks, reads the field, cuts at the first NUL, then trims trailing blanks. A
// failed read gives "", which prints like an empty field, e.g. an unreadable group shows as "no
// account group".
std::string GetText(host::RvHandle rvh, host::ViewHandle view, int32_t field, size_t size) {
  std::string value(size, ' ');
  if (host::viewGet(rvh, view, field, value.data(), static_cast<int32_t>(size)) != 0) return "";
  value.resize(strnlen(value.c_str(), size));
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// The warning lines of one company.
host::Status WarnCompany(host::SessionId s, uint32_t accounts, const std::string& org,
                         std::string* why) {
  // Opens the company, opens the account view by its ID on that link, browses only the accounts
  // with GRPCAT 0, and prints one line per fetch until the fetch stops.
  host::LinkId link = 0;
  host::Status st = host::lnkOpen(s, org.c_str(), false, &link);
  if (st != 0) {
    if (why != nullptr) *why = "cannot open company " + org;
    return st;
  }
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  st = host::viewOpenById(s, accounts, link, 0, nullptr, 0, &rvh, &view);
  if (st == 0) st = host::viewBrowse(rvh, view, "GRPCAT = 0", true);
  while (st == 0 && (st = host::viewFetch(rvh, view)) == 0) {
    const std::string acct = GetText(rvh, view, kAcctId, 45);
    const std::string desc = GetText(rvh, view, kAcctDesc, 60);
    const std::string group = GetText(rvh, view, kAcctGrpCod, 12);
    // Prefilled as active, so a failed read of the switch adds no ", inactive".
    int16_t active = 1;
    host::viewGet(rvh, view, kActiveSw, &active, sizeof active);
    const std::string whose = group.empty() ? "no account group" : "account group " + group;
    std::printf(
        "warning: %s account %s \"%s\" has no group category (%s%s); the statements "
        "show it among the unclassified accounts\n",
        org.c_str(), acct.c_str(), desc.c_str(), whose.c_str(), active == 1 ? "" : ", inactive");
  }
  // Running out of rows is the normal end of the loop. Only any other status counts as a failure.
  if (st == host::VIEW_END || st == host::DB_END_OF_TABLE) st = 0;
  // The view is closed only if it was opened, but the link is closed on every path, including a
  // failed open or browse.
  if (view != 0) host::viewClose(rvh, view);
  host::lnkClose(link);
  if (st != 0 && why != nullptr)
    *why = "cannot list the accounts without a group category of " + org;
  return st;
}

}  // namespace

host::Status warnUnclassifiedAccounts(host::SessionId s, const std::vector<std::string>& orgs,
                                      std::string* why) {
  // Only the product's extension knows the group categories.
  const uint32_t accounts = host::viewIdFromText("GL0110");
  host::ViewRegistration reg;
  // A failed lookup, or a registration without a base view, means the product's extension is not
  // installed. Then nothing is printed and 0 is returned.
  if (host::rvLookup(accounts, &reg) != 0 || reg.baseViewId == 0) return 0;
  for (const std::string& org : orgs) {
    // Stops at the first company that fails. Warnings of the companies before it are already
    // printed.
    const host::Status st = WarnCompany(s, accounts, org, why);
    if (st != 0) return st;
  }
  return 0;
}

}  // namespace klvadmin
