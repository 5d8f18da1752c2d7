// The field checks of QX0121: column codes.
//
// A column's own code (COLID) must be a column code A to CU; every column
// reference (HDRTO1..10, COL1..14, COLFROM, COLTO, COLPER1, COLPER2) must
// be blank or such a code. Anything else - a code past CU, digits,
// embedded blanks - would later index past the generator's column tables
// or silently name no column, so it is refused when it is put.
#ifndef QXCOLD_COLD_CHECKS_H
#define QXCOLD_COLD_CHECKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// COLID: a column code, not blank. 0, or VIEW_CHECK_FAILED with the
// message posted.
host::Status CheckColumnId(tmpl::ViewInstance* v, int32_t field, const void* value);

// A column reference: blank or a column code. 0, or VIEW_CHECK_FAILED with
// the message posted.
host::Status CheckColumnRef(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxcold

#endif  // QXCOLD_COLD_CHECKS_H
