// One field of a predefined record: a view field named by its field name
// and the value written over the new-record defaults.
#ifndef DESIGN_FIELD_VALUE_H
#define DESIGN_FIELD_VALUE_H

#include <cstdint>
#include <string>

#include "host/session.h"
#include "host/status.h"

namespace qxdesign {

struct FieldValue {
  std::string field;  // field name, as in the view's table
  int64_t number;     // integer fields; decimal fields in units of their last decimal
  std::string text;   // text fields (number unused)
  bool isText;
};

inline FieldValue Num(std::string field, int64_t number) {
  return {std::move(field), number, {}, false};
}
inline FieldValue Text(std::string field, std::string text) {
  return {std::move(field), 0, std::move(text), true};
}
// The name of family member n (1..99): prefix + n. Written out by hand
// rather than with std::to_string, whose library helpers would otherwise
// become exported symbols of the plug-ins.
inline std::string Member(const std::string& prefix, int n) {
  std::string name = prefix;
  if (n >= 10) name += static_cast<char>('0' + n / 10);
  name += static_cast<char>('0' + n % 10);
  return name;
}
inline FieldValue NumN(const std::string& prefix, int n, int64_t number) {
  return Num(Member(prefix, n), number);
}
inline FieldValue TextN(const std::string& prefix, int n, std::string text) {
  return Text(Member(prefix, n), std::move(text));
}

// The bytes `value` takes in a field of host type `type` and `size` bytes,
// into *out: a text cut to the field (not padded), a 16- or 32-bit integer
// in the field's width, a packed decimal in units of its last decimal
// place. False, *out empty, when the value's kind is not the field's, the
// field is of another type or width, or the number does not fit it.
bool FieldValueBytes(const FieldValue& value, uint16_t type, uint16_t size, std::string* out);

// The message of a predefined record whose value `value` its field does
// not take (a fault of the predefined data, not of the user's records):
// posted for session `s` naming view `viewId`, the field and the value.
// Always HOST_BAD_ARGUMENT.
host::Status RefusedPredefinedValue(host::SessionId s, const char* viewId, const FieldValue& value);

// Text number of that message (application QX).
inline constexpr int32_t kMsgPredefinedValue = 4582;

}  // namespace qxdesign

#endif  // DESIGN_FIELD_VALUE_H
