// The amounts room: account rows. One line per selected account with the
// signed, translated amount of every ledger column (the fiscal sets read
// through GL0031, under a column's selection criteria), the account
// segments' descriptions, the row's calculation columns.
//
// Inside the room: amounts.cc (the step), context.h/.cc (what the account
// rows share: the company's cache, the row's context, descriptions),
// fiscal.h/.cc (fiscal sets and translation), criteria.h/.cc (selection
// criteria on GL0031). Only this header is included from outside.
#ifndef QXGEN_AMOUNTS_AMOUNTS_H
#define QXGEN_AMOUNTS_AMOUNTS_H

#include <cstdint>

#include "gen_steps.h"
#include "host/status.h"
#include "template/instance.h"
#include "work/work_db.h"

namespace qxgen {

// ProcessRowTypeFisc: the account row whose QXROWD work row has SEQNO
// `rowSeq`: every ledger column (FUNCTION 1 to 8) of the column set in
// force, then the account-segment descriptions and the row's column
// calculations.
host::Status ProcessAccountRow(GenRun& run, CompanyRun& c, int32_t rowSeq);

}  // namespace qxgen

#endif  // QXGEN_AMOUNTS_AMOUNTS_H
