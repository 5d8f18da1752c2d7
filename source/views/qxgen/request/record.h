// The request record's fields as the request's hooks and defaults read and
// write them: in place in the instance's current record, without a put's
// checks or change marks. Private to request/ (request/request.h is its
// face).
#ifndef QXGEN_REQUEST_RECORD_H
#define QXGEN_REQUEST_RECORD_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "template/descriptor.h"
#include "template/instance.h"

namespace qxgen {

// The bytes of field `n` of the current record.
inline unsigned char* At(tmpl::ViewInstance* v, int32_t n) {
  return tmpl::FieldData(v, n, v->images);
}

// The width of field `n`.
inline uint16_t Width(const tmpl::ViewInstance* v, int32_t n) {
  return tmpl::FieldDef(*v->desc, n).wLength;
}

// Text field `n` to `text`, blank-padded, cut at the field's width.
inline void SetText(tmpl::ViewInstance* v, int32_t n, const std::string& text) {
  const size_t width = Width(v, n);
  std::memset(At(v, n), ' ', width);
  std::memcpy(At(v, n), text.data(), std::min(width, text.size()));
}

}  // namespace qxgen

#endif  // QXGEN_REQUEST_RECORD_H
