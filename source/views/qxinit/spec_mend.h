// Mending the predefined report specifications when the product is
// activated again in a company where it is active (an upgrade): what an
// earlier activation wrote that a later one can put right, and only where
// the records still hold what it wrote. A record the user changed
// otherwise is left as it is.
//
// The margins. An earlier build of this release wrote the predefined
// report specifications through the view's checked puts, so the margin
// reset that a put of SWMARGINS runs replaced the left and right margins of
// BSCYPY and BSYTDPT, which keep the new-record defaults (0.75 inch, 2 cm),
// by the reset's (0.35 inch, 1 cm): mended where the two records still
// hold SWMARGINS 1 with the reset's four margins of one unit.
//
// The currency. The specifications take the company's functional currency
// and default rate type from its profile (CS0001) when they are written;
// a company activated before it had a profile got them blank, which no
// run and no check accepts. Once the profile is there, every
// specification whose CURNCODE is blank gets the profile's currency, and
// its RATETYPE, where blank too, the profile's rate type. The view refuses
// a blank currency when typed, so no record a user saved is touched.
#ifndef QXINIT_SPEC_MEND_H
#define QXINIT_SPEC_MEND_H

#include "activation.h"
#include "host/status.h"

namespace qxinit {

// Mends the left and right margins of BSCYPY and BSYTDPT in QXREPT as
// above, in one file transaction of run.view. A company without the table,
// the fields or the records has nothing to mend (0). A failing read or
// update is reported as a database error, the transaction rolled back and
// the status answered.
host::Status MendBalanceSheetMargins(ActivationRun& run);

// Fills in the blank currencies and rate types of QXREPT from the company
// profile as above, in one file transaction of run.view. A company without
// a profile (or whose profile names no currency), without the table or its
// fields has nothing to mend (0). A failing read of the profile, browse or
// update is reported as a database error, the transaction rolled back and
// the status answered.
host::Status MendSpecificationCurrencies(ActivationRun& run);

}  // namespace qxinit

#endif  // QXINIT_SPEC_MEND_H
