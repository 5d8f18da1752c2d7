// The field checks and the calculated fields of QX0011 (coyd_view.h).
//
// Checks answer VIEW_OK for a valid value; an invalid one posts its
// message (severity 3) and answers VIEW_CHECK_FAILED, or the error that
// kept the check from running (a lookup view that cannot be opened).
#ifndef QXCOYD_COYD_HOOKS_H
#define QXCOYD_COYD_HOOKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcoyd {

// The messages, as the checks post them.
inline constexpr char kMsgSystemDatabase[] = "Invalid Input. Org ID must not be a system database.";

// ORGID (6 characters at value): not a system database, not blank, and a
// database of the installation (AS0020), with "Company ID" naming it.
host::Status CoydCheckOrgId(tmpl::ViewInstance* v, int32_t field, const void* value);

// RATETYPE (2 characters at value): the shared rate type rule
// (template/rate_type_check.h) for the line company's home currency; a
// line without a company checks nothing.
host::Status CoydCheckRateType(tmpl::ViewInstance* v, int32_t field, const void* value);

// The calculated-fields hook: DESC, HOMECUR, PERDFSC, QTR4PERD and
// BGNDATE1 of the line's company, read from the organisations and the
// company's own database. They are cleared first; a blank ORGID leaves
// them empty, and a step that fails leaves its fields empty. Always
// VIEW_OK: an unreachable company never fails the read that ran it.
host::Status coydCalcCompanyFields(tmpl::ViewInstance* v);

// The after-put hook: a put that changed ORGID recalculates.
host::Status CoydPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

}  // namespace qxcoyd

#endif  // QXCOYD_COYD_HOOKS_H
