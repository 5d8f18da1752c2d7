// The field checks of the QX0900 request. Each answers VIEW_OK for a valid
// value (or when its rule does not apply to the request as it stands); an
// invalid value has posted its message and answers VIEW_CHECK_FAILED, or
// the error that kept the check from running (a lookup view that cannot be
// opened, a host table that cannot be read).
#ifndef QXGEN_GEN_CHECKS_H
#define QXGEN_GEN_CHECKS_H

#include <cstdint>

#include "gen_view.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

// REPTDEFID (12): unless TYPE is 1, an active report specification (QX0190),
// "Statement Code", blank refused.
host::Status GenCheckReptDefId(tmpl::ViewInstance* v, int32_t field, const void* value);
// GROUPID (12): unless TYPE is 0, an active report group (QX0020), "Report
// Group", blank refused.
host::Status GenCheckGroupId(tmpl::ViewInstance* v, int32_t field, const void* value);
// FISCYR (4): not blank and a year of the company's fiscal calendar.
host::Status GenCheckFiscYr(tmpl::ViewInstance* v, int32_t field, const void* value);
// CURNCODE (3): a currency of the installation, "Currency Code".
host::Status GenCheckCurnCode(tmpl::ViewInstance* v, int32_t field, const void* value);
// RATETYPE (2): the shared rate type rule for the record's CURNCODE.
host::Status GenCheckRateType(tmpl::ViewInstance* v, int32_t field, const void* value);
// RATEEXCH (8, 7 decimals): above zero. Unless pseudo-field 999999997
// holds 10, a rate outside the spread of the rate the lookup finds for the
// record's CURNCODE, RATETYPE and RATEDATE (the same pair the put hooks
// look up: report currency's table, functional currency's rate) draws the
// severity-2 warning kMsgRateOutsideSpread and still passes.
host::Status GenCheckRateExch(tmpl::ViewInstance* v, int32_t field, const void* value);
// COYGROUP (12): the shared company group rule on SORTBY and SWCOYGRP.
host::Status GenCheckCoyGroup(tmpl::ViewInstance* v, int32_t field, const void* value);
// EMAILMSGID (16), RECIPIENT and RECGROUP (12): blank allowed, else an
// active e-mail message (QX0030), recipient (QX0035) or recipient group
// (QX0040): "Message ID", "Recipient ID", "Recipient Group ID".
host::Status GenCheckEmailMsgId(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status GenCheckRecipient(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status GenCheckRecGroup(tmpl::ViewInstance* v, int32_t field, const void* value);
// SEGnSWCON: the shared separate-segments rule (at most four 0s, values 0
// and 1 only).
host::Status GenCheckSegSwCon(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxgen

#endif  // QXGEN_GEN_CHECKS_H
