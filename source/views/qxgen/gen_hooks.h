// The hooks of the QX0900 request: put hooks (a put of REPTDEFID or
// GROUPID turns into a complete request), record defaults, the fiscal
// period list and the record check of the delivery fields.
#ifndef QXGEN_GEN_HOOKS_H
#define QXGEN_GEN_HOOKS_H

#include <cstdint>

#include "gen_view.h"
#include "host/status.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxgen {

// After a put that changed its field (nothing otherwise):
//   REPTDEFID  the specification (QX0190) and its data definition (QX0130,
//              or the data defaults without one) into the request; its
//              currency then takes its decimals and rate as a put of
//              CURNCODE does
//   GROUPID    the report group's (QX0020) description and delivery fields
//   SWCONSOL   1: every SEGnSWCON 1
//   SORTBY     SWCONSOL 1, then as SWCONSOL
//   CURNCODE   the functional currency resets rate type, rate, operator and
//              rate date; CURNDEC from the currency; then the rate lookup
//   RATETYPE, RATEDATE  the rate lookup
//   RATEEXCH   SWRATE 1 (the client's own rate)
// The rate lookup asks the report currency's table for the functional
// currency's rate on RATEDATE: found, RATEEXCH, RATEDATE and RATEOP take
// it; none, RATEEXCH becomes 0 (verify refuses it until a rate is put or
// found) and the put answers 10 after kMsgNoRate (severity 2); SWRATE 0.
// A hook that answers an error leaves the whole request as it was before
// the put. Failing steps are traced.
host::Status GenPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

// Record defaults of a cleared request from the session company and date:
// fiscal year and period of the session date, currencies, rate type, rate
// date (end of that period), rate 1, operator 1, CURNDEC, NOCOPIES 1,
// SWCONSOL 1, SORTBY 1, SORTBYSEG "000001", the upper bounds in Z, the
// company's active account segments (by number), every SEGnSWCON 1.
host::Status GenInitNonBlankFields(tmpl::ViewInstance* v);

// Presentation: FISCPER's list is 0..13 in a company of 13 periods, else
// 0..12; every other field its own.
const tmpl::EditRecord* GenPresentationEtc(tmpl::ViewInstance* v, int32_t field);

// Record check of the delivery fields by TYPE, DELMETHOD, FORMAT, SWSINGLE
// and SWETYPE; every failing check posts its message (severity 3). 0 when
// all passed, else VIEW_VERIFY_FAILED.
host::Status GenVerifyEtc(tmpl::ViewInstance* v);

}  // namespace qxgen

#endif  // QXGEN_GEN_HOOKS_H
