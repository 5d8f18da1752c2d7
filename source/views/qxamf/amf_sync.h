// Keeping the account extension's table QXAMF in step with the host's
// account table GLAMF, as the generator does before each company run.
#ifndef QXAMF_AMF_SYNC_H
#define QXAMF_AMF_SYNC_H

#include <cstdint>

#include "host/link.h"
#include "host/status.h"

namespace qxamf {

// On the company database link `link`, in one transaction of the link:
//   1. every account of GLAMF without its QXAMF row gets one (GRPCAT 0,
//      the account's audit stamp);
//   2. every QXAMF row whose account is gone is deleted;
//   3. every active account's GRPCAT becomes the category (GRPCOD) of its
//      account group, or 0 when it has none or the group does not exist.
//      Rows of inactive accounts keep their category.
// The statements are fixed texts; nothing of the data becomes SQL text.
// `added` and `removed` (may be nullptr) receive the rows of steps 1 and 2.
// Returns 0; the link's status of the failing statement (DB_ERROR with the
// engine's message in the link's last error, DB_LOCKED, ...) after the
// transaction was rolled back, so a failure leaves QXAMF as it was.
host::Status qxamfSyncAccounts(host::LinkId link, int64_t* added = nullptr,
                               int64_t* removed = nullptr);

}  // namespace qxamf

#endif  // QXAMF_AMF_SYNC_H
