// The record hooks of QX0121: the joined selection criteria and formula.
//
// The selection criteria and the formula of a column are stored in five
// pieces each (four of 250 characters and one of 24, back to back in the
// record) and shown joined as one 1024-character calculated field. The
// joined field is filled whenever the record is read, fetched or
// initialised, and kept in step both ways on a put: a put of the joined
// field writes the pieces, a put of a piece rewrites the joined field.
#ifndef QXCOLD_COLD_HOOKS_H
#define QXCOLD_COLD_HOOKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// Fills SELCRIT and FORMULA from their pieces. Always 0.
host::Status ColdCalcFields(tmpl::ViewInstance* v);

// After a put that changed the value: SELCRIT or FORMULA into its pieces,
// a piece into its joined field. Always 0.
host::Status ColdPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

}  // namespace qxcold

#endif  // QXCOLD_COLD_HOOKS_H
