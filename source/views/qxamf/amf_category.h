// The group category follows the account group: before QX0310 inserts or
// updates an account, GRPCAT becomes the category the run's sync leaves
// the account with (design/account_sync.h, qxamfAccountCategory): an
// active account's is the category (GRPCOD) of its account group, read
// through the account group view GL0055, or 0 without a group or with a
// group that is not defined; an inactive account keeps the category it
// carries. So an account put through the account view is classified at
// once, and a change of its group, of its active switch or of its group's
// category reaches its row with its next write; a category put on an
// active account gives way to its group's.
#ifndef QXAMF_AMF_CATEGORY_H
#define QXAMF_AMF_CATEGORY_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxamf {

// The fields the category is taken from: of the host's account view (the
// base) and of its account group view GL0055.
inline constexpr int32_t kBaseActiveSw = 6;    // ACTIVESW, int16, 1 active
inline constexpr int32_t kBaseGroupCode = 16;  // ACCTGRPCOD, text 12
inline constexpr int32_t kGroupCodeSize = 12;
inline constexpr int32_t kGroupCode = 1;      // GL0055 ACCTGRPCOD, the key
inline constexpr int32_t kGroupCategory = 4;  // GL0055 GRPCOD, int16

// Puts into GRPCAT of instance v the category its current record takes
// (put as a client puts it, so a change is heard under GRPCAT's ID).
// 0; or the status of a failed get from the base, or of GL0055 when it
// cannot be opened or its group record cannot be read (GL0055 names the
// record), GRPCAT then unchanged.
host::Status TakeGroupCategory(tmpl::ViewInstance* v);

}  // namespace qxamf

#endif  // QXAMF_AMF_CATEGORY_H
