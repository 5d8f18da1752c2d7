// The circular-reference check of QX0121's reference fields: COL1..COL14,
// COLTO (carrying the range from COLFROM), COLPER1, COLPER2 and FORMULA of
// a calculation column are refused when the columns they name lead back
// to the column itself (design/column_cycles.h), with the calculation
// order's circular-reference message (kMsgCircular): "Invalid Input.
// There are one or more circular references where a calculation refers to
// it's own column either directly or indirectly".
//
// The other lines of the set are looked up by key (COLSETID, COLID) among
// the lines the user sees: the stored lines through the lines the
// instance holds pending, so a cycle closed within one unsaved edit is
// refused as well. The record's own fields are the line itself, the value
// being put in place of the field's.
//
// Check modes (design/cold_fields.h): with kCheckModeReferences or
// kCheckModeAll the check passes at once. A run sets the first while it
// loads the lines of a set whose calculation order it has worked out over
// the whole set (the order refuses every circle); the header's commands
// set the second while they move lines, whose references pass through
// states that are no set a user made.
#ifndef QXCOLD_COLD_CYCLES_H
#define QXCOLD_COLD_CYCLES_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// The field check (FieldCheck) of a reference field: 0 when `value` does
// not close a circle (or the field is not one the line's calculation type
// reads); VIEW_CHECK_FAILED after the message; or the failure of a lookup.
host::Status CheckCircular(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxcold

#endif  // QXCOLD_COLD_CYCLES_H
