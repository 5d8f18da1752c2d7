// The selection criteria of a column line, checked where they are typed.
//
// A column of amounts over selected fiscal sets (FUNCTION 5 to 8) with
// criteria has them put into force on the fiscal-set view GL0031 when a
// report computes it (design/column_criteria.h). GL0031 refuses criteria
// that name a field it cannot tell sets apart by, or that do not compile,
// with its own message, and a run would stop there. The line asks GL0031
// the same question through its own instance of it (composite 2, opened
// on first use): when SELCRIT is put with checks on, and when the line is
// verified (insert, update). The pieces SELCRIT1 to SELCRIT5 are judged
// only as the whole text they make, when the line is verified: a piece
// alone may end in the middle of a word.
//
// A refusal leaves GL0031's message posted, the one the run would give,
// and answers VIEW_CHECK_FAILED; a failure that kept GL0031 from
// answering (the view cannot be loaded, the fiscal sets cannot be read) is
// returned as it came. Criteria of any other column are not used by a run
// and are not checked.
#ifndef QXCOLD_COLD_CRITERIA_H
#define QXCOLD_COLD_CRITERIA_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// The field check of SELCRIT (the joined text): `value` under the
// record's FUNCTION. Passes during a verification, which judges the
// record's criteria once (CheckRecordCriteria).
host::Status CheckSelCrit(tmpl::ViewInstance* v, int32_t field, const void* value);

// The record's criteria under its FUNCTION (the record check).
host::Status CheckRecordCriteria(tmpl::ViewInstance* v);

}  // namespace qxcold

#endif  // QXCOLD_COLD_CRITERIA_H
