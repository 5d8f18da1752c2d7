// Keeping the account extension's table QXAMF in step with the host's
// account table GLAMF, as the generator does before each company run and
// data activation does when it prepares a company.
//
// It lives in the design library, which the account extension (QX0310),
// the generator and data activation all link, so that no plug-in links
// another's code. It keeps the namespace of the table it keeps in step.
#ifndef DESIGN_ACCOUNT_SYNC_H
#define DESIGN_ACCOUNT_SYNC_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/status.h"

namespace qxamf {

// An active account the sync leaves without a group category (GRPCAT 0):
// no group row of the statements selects it, only the rows for accounts
// without a category.
struct UnclassifiedAccount {
  enum Reason : int {
    kNoGroup = 1,       // ACCTGRPCOD is blank
    kGroupMissing = 2,  // the account group is not defined (GLACGRP)
    kNoCategory = 3,    // the account group's category (GRPCOD) is 0
  };
  std::string acctId;  // ACCTID, trailing blanks dropped
  std::string group;   // ACCTGRPCOD, trailing blanks dropped ("" for kNoGroup)
  Reason reason = kNoGroup;
};

// On the company database link `link`, in one transaction of the link:
//   1. every account of GLAMF without its QXAMF row gets one (GRPCAT 0,
//      the account's audit stamp);
//   2. every QXAMF row whose account is gone is deleted;
//   3. every active account's GRPCAT becomes the category (GRPCOD) of its
//      account group, or 0 when it has none or the group does not exist.
//      Rows of inactive accounts keep their category.
// The statements are fixed texts; nothing of the data becomes SQL text.
// `added` and `removed` (may be nullptr) receive the rows of steps 1 and 2.
// `unclassified` (may be nullptr) receives, after the commit, the active
// accounts of step 3 that got 0, in account order, each with the reason;
// they are read from GLAMF and GLACGRP through the table layer.
// Nothing is posted to the session's messages: the caller decides how to
// tell the user.
// Returns 0; the link's status of the failing statement (DB_ERROR with the
// engine's message in the link's last error, DB_LOCKED, ...) after the
// transaction was rolled back, so a failure leaves QXAMF as it was; or the
// status of a failed read of the accounts or groups (QXAMF is then in step,
// *unclassified empty).
host::Status qxamfSyncAccounts(host::LinkId link, int64_t* added = nullptr,
                               int64_t* removed = nullptr,
                               std::vector<UnclassifiedAccount>* unclassified = nullptr);

// Step 3's rule for one account: the category an account's row carries
// after the sync. An active account (`active` 1) takes `groupCategory`,
// the category (GRPCOD) of its account group, which is 0 when the account
// has no group or its group is not defined; an inactive account keeps
// `current`, the category its row carries. The account view writes this
// with every insert and update, so that the next sync finds nothing to
// change in the rows it wrote.
inline bool qxamfTakesGroupCategory(int16_t active) { return active == 1; }
inline int16_t qxamfAccountCategory(int16_t active, int16_t groupCategory, int16_t current) {
  return qxamfTakesGroupCategory(active) ? groupCategory : current;
}

}  // namespace qxamf

#endif  // DESIGN_ACCOUNT_SYNC_H
