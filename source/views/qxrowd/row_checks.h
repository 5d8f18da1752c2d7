// The hooks of QX0111 that check and complete a row: the field checks of
// the row ID, the column set and the selection criteria, the record check
// at the end of verification, the calculated fields (the joined selection
// criteria and formula, the account filter) and the effects of a put. What
// a row names among the rows of its set is checked by the set's one rule
// (row_names.h).
//
// Check mode: row_mode.h.
#ifndef QXROWD_ROW_CHECKS_H
#define QXROWD_ROW_CHECKS_H

#include <cstdint>
#include <string>

#include "host/status.h"
#include "row_mode.h"
#include "template/instance.h"

namespace qxrowd {

// Field checks (FieldCheck): 0 when `value` passes, else VIEW_CHECK_FAILED
// after posting the message (severity 3), or the failure of a lookup.
//   rowdCheckRowId    ROWID: "Invalid Input. Row ID can not be blank."
host::Status rowdCheckRowId(tmpl::ViewInstance* v, int32_t field, const void* value);
//   rowdCheckColSet   COLSETID of a column-set row (TYPE 8): the shared
//                     lookup check on QX0120 ("Column Set": not blank,
//                     existing, active).
host::Status rowdCheckColSet(tmpl::ViewInstance* v, int32_t field, const void* value);
//   rowdCheckSelCrit  SELCRIT and FILTER: the text must be a filter the
//                     account view (composite 1, GL0110) accepts; the
//                     host's parser message is turned into the view's
//                     own (row_selcrit.cc).
host::Status rowdCheckSelCrit(tmpl::ViewInstance* v, int32_t field, const void* value);

// New record: the line defaults (row_defaults.h), then the calculated
// fields. Always 0.
host::Status rowdInitNonBlankFields(tmpl::ViewInstance* v);

// Fills the calculated SELCRIT (SELCRIT1..5 joined), FORMULA (FORMULA1..3
// joined) and FILTER (rowdBuildFilter of a fiscal-data row; blank for every
// other row and for a filter that would be too long). Always 0.
host::Status rowdCalcFields(tmpl::ViewInstance* v);

// After a put: SELCRIT and FORMULA are split back into their stored
// pieces; then the calculated fields are filled again so FILTER always
// follows the selections. A changed TYPE or CALCTYPE has the names the row
// reads checked again at the next verification (rowdRecheckNames). Always 0.
host::Status rowdPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

// End of verification: a formula row's formula that does not compile is
// refused in every check mode (row_names.h rowdFormulaFault; FORMULA
// marked refused)
// and VIEW_VERIFY_FAILED. Every range selection (SELECTBYn > 0, SELTYPEn 0)
// must not have From above To (GRPCATFRn/GRPCATTOn for categories, else
// the 45-character texts): "Invalid Input. The entry in the From box
// cannot be greater than the entry in the To box." once, and
// VIEW_VERIFY_FAILED. A range calculation (TYPE 1, CALCTYPE 1) with a
// blank ROWFROM or ROWTO is refused (texts 2124, 2125 with the row ID) and
// VIEW_VERIFY_FAILED; then the range by the set's rule (rowdVerifyRange:
// ends the wrong way round, text 2130; its own line or a row depending on
// it inside, text 2120). A fiscal-data row whose filter would be longer
// than the FILTER field is refused with text kTextFilterTooLong (row ID)
// and VIEW_VERIFY_FAILED, never cut.
host::Status rowdVerifyEtc(tmpl::ViewInstance* v);

// The filter text of the record's selections (for tests and the hooks):
// true and *out, or false when it would be too long.
bool rowdRecordFilter(tmpl::ViewInstance* v, std::string* out);

}  // namespace qxrowd

#endif  // QXROWD_ROW_CHECKS_H
