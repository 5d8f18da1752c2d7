// The request room's face: what the QX0900 descriptor (qxgen.cc) hooks in.
// Inside the room: checks.cc (the field checks), hooks.cc (the put
// hooks), defaults.cc (record defaults, presentation, the record check).
//
// The field checks of the QX0900 request. Each answers VIEW_OK for a valid
// value (or when its rule does not apply to the request as it stands); an
// invalid value has posted its message and answers VIEW_CHECK_FAILED, or
// the error that kept the check from running (a lookup view that cannot be
// opened, a host table that cannot be read).
#ifndef QXGEN_REQUEST_REQUEST_H
#define QXGEN_REQUEST_REQUEST_H

#include <cstdint>

#include "gen_view.h"
#include "host/status.h"
#include "template/descriptor.h"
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
// ACCTFROM, ACCTTO, GROUPFROM, GROUPTO, GRPSORTFR, GRPSORTTO, COYFROM,
// COYTO, SEGnFROM and SEGnTO: a range's end (its TO field, against the
// record's FROM) is refused when the start comes after it, in the data
// definition's words (design/range_check.h); a segment's FROM or TO longer
// than the segment's SEGnLEN is refused in the segment value's words
// (host/master_rules.h), except a TO of Z only, the open end. Checking at
// the end alone lets a client put a range's two ends in either order; the
// request check before a run meets both again.
host::Status GenCheckRange(tmpl::ViewInstance* v, int32_t field, const void* value);
// SEGnSWCON: the shared separate-segments rule (at most four 0s, values 0
// and 1 only).
host::Status GenCheckSegSwCon(tmpl::ViewInstance* v, int32_t field, const void* value);

// --- hooks.cc, defaults.cc ---------------------------------------------------
// The hooks of the QX0900 request: put hooks (a put of REPTDEFID or
// GROUPID turns into a complete request), record defaults, the fiscal
// period list and the record check of the delivery fields.
// After a put that changed its field (nothing otherwise):
//   REPTDEFID  the specification (QX0190) and its data definition (QX0130,
//              or the data defaults without one) into the request; its
//              currency then takes its decimals and rate as a put of
//              CURNCODE does; a DATASETID naming no data definition is
//              refused in the line of a refused stored record of QX0190
//              (design/stored_fault.h), 1140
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
// found) and the put answers 10 after kMsgNoRate (severity 2), also when
// the only rates are dated after RATEDATE; a stored rate that breaks a rate
// rule (host/currency.h) is refused in a message naming it, 1140; SWRATE 0.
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

#endif  // QXGEN_REQUEST_REQUEST_H
