// The record hooks of QX0121: the calculated fields and the defaults of a
// new column.
//
// Joined texts: the selection criteria and the formula of a column are
// stored in five pieces each (four of 250 characters and one of 24, back
// to back in the record) and shown joined as one 1024-character
// calculated field, kept in step both ways on a put: a put of the joined
// field writes the pieces, a put of a piece rewrites the joined field.
//
// IDXFRFISC is the fiscal-set field of the column's amount
// (column_amount.h), FILTER its account filter (column_filter.h). Both
// are worked out again after every read, fetch and initialisation and
// after every put that changes a field, so they always describe the
// record as it stands.
//
// A new column is a column of year-to-date amounts (FIELDNAME 1) of the
// actual fiscal set ("0", with the provisional postings when a report
// asks for them) in the functional currency (CURTYPE "F"): every field a
// column of amounts needs holds a valid value from the start.
#ifndef QXCOLD_COLD_HOOKS_H
#define QXCOLD_COLD_HOOKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// The defaults of a new column (above). Always 0.
host::Status ColdInitNonBlankFields(tmpl::ViewInstance* v);

// Fills SELCRIT, FORMULA, IDXFRFISC and FILTER from the record. Always 0.
host::Status ColdCalcFields(tmpl::ViewInstance* v);

// After a put that changed the value: SELCRIT or FORMULA into its pieces,
// a piece into its joined field; a FIELDNAME whose code takes no number
// sets FIELDHASH to 0; then IDXFRFISC and FILTER again. Always 0.
host::Status ColdPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

}  // namespace qxcold

#endif  // QXCOLD_COLD_HOOKS_H
