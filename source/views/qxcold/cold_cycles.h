// The check of QX0121's reference fields against the other lines of the
// set: COL1..COL14, COLTO (carrying the range from COLFROM), COLPER1,
// COLPER2 and FORMULA of a calculation column are refused when they name
// a column the set does not have (design/column_cycles.h MissingColumn;
// the calculation order's message kMsgMissingColumn: "Invalid Input.
// Column C refers to column Z, which is not in the column set."), and when
// the columns they name lead back to the column itself (LeadsBack; the
// calculation order's circular-reference message kMsgCircular: "Invalid
// Input. There are one or more circular references where a calculation
// refers to it's own column either directly or indirectly").
//
// The other lines of the set are looked up by key (COLSETID, COLID) among
// the lines the user sees: the stored lines through the lines the
// instance holds pending, so a cycle closed within one unsaved edit is
// refused as well, and a column added in it can be named. The record's
// own fields are the line itself, the value being put in place of the
// field's.
//
// Check modes (design/cold_fields.h): with kCheckModeReferences or
// kCheckModeAll the check passes at once. A run sets the first while it
// loads the lines of a set whose calculation order it has worked out over
// the whole set (the order refuses every circle and every missing
// column); the header's commands set the second while they move lines,
// whose references pass through states that are no set a user made.
#ifndef QXCOLD_COLD_CYCLES_H
#define QXCOLD_COLD_CYCLES_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// The field check (FieldCheck) of a reference field: 0 when the columns
// `value` names are in the set and do not close a circle (or the field is
// not one the line's calculation type reads); VIEW_CHECK_FAILED after the
// message; or the failure of a lookup.
host::Status CheckCalcReferences(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxcold

#endif  // QXCOLD_COLD_CYCLES_H
