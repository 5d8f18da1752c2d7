// Mending the margins of the two predefined balance sheets.
//
// An earlier build of this release wrote the predefined report
// specifications through the view's checked puts, so the margin reset that
// a put of SWMARGINS runs replaced the left and right margins of BSCYPY and
// BSYTDPT, which keep the new-record defaults (0.75 inch, 2 cm), by the
// reset's (0.35 inch, 1 cm). An upgrade (activation of a company where the
// product is active) mends those two records, and only where they still
// hold what the reset wrote: SWMARGINS 1 with the reset's four margins of
// one unit. A record the user changed otherwise is left as it is.
#ifndef QXINIT_MARGINS_MEND_H
#define QXINIT_MARGINS_MEND_H

#include "activation.h"
#include "host/status.h"

namespace qxinit {

// Mends the left and right margins of BSCYPY and BSYTDPT in QXREPT as
// above, in one file transaction of run.view. A company without the table,
// the fields or the records has nothing to mend (0). A failing read or
// update is reported as a database error, the transaction rolled back and
// the status answered.
host::Status MendBalanceSheetMargins(ActivationRun& run);

}  // namespace qxinit

#endif  // QXINIT_MARGINS_MEND_H
