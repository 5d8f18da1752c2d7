// Field get and put on the current record image, by view field number.
//
// This is the plain core of the two field operations: range, enabled and
// editable checks, the copy between the caller's buffer and the field's
// bytes, and the change marking of a put. Pseudo-fields, decimal
// conversion, edit masks, value lists and validation callbacks are not
// handled here yet: a pseudo-field number answers as out of range.
#ifndef TEMPLATE_FIELD_ACCESS_H
#define TEMPLATE_FIELD_ACCESS_H

#include <cstdint>

#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Operation 8: copies field n into buf (size bytes). A longer buffer gets
// the value followed by the type's empty value (blanks for text), a shorter
// one the value's first size bytes.
// Statuses: 1000 after message 32702 for a field number outside the view;
// an eValidation error; 1143 after message 32704 for a field that is not
// enabled; VIEW_BAD_SIZE for a null buffer or a negative size (nothing
// written).
host::Status genGet(ViewInstance* v, int32_t n, void* buf, int32_t size);

// Operation 9: stores buf (size bytes) into field n. Text is copied up to
// a NUL, the field size or the caller's size and blank-padded; other types
// take the caller's bytes over the type's empty value when shorter. When the stored bytes
// change: valueChanged and recordChanged are set, verified cleared and the
// field's attribute bit 0x1 set. The view's put hook runs in both cases; its
// status (mapped for operation 9) is the answer.
// Statuses: 1142 after message 32702 out of range; eValidation error; 1143
// not enabled (32704); 1144 not editable (32705); VIEW_BAD_SIZE for a
// null buffer or a negative size. A refused put changes nothing.
host::Status genPut(ViewInstance* v, int32_t n, const void* buf, int32_t size, bool verify);

}  // namespace tmpl

#endif  // TEMPLATE_FIELD_ACCESS_H
