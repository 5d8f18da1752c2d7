// The bytes of a predefined record's values and the message of one its
// field does not take (field_value.h).
#include "design/field_value.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "host/decimal.h"
#include "host/message.h"
#include "host/table.h"
#include "host/text.h"

namespace qxdesign {
namespace {

// The bytes of integer `number` in an integer field of `T`.
template <typename T>
bool IntegerBytes(int64_t number, std::string* out) {
  // The range is checked before the cast, so 40000 for an int16 field is refused rather than
  // wrapped.
  if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
    return false;
  const auto x = static_cast<T>(number);
  out->assign(reinterpret_cast<const char*>(&x), sizeof x);
  return true;
}

}  // namespace

bool FieldValueBytes(const FieldValue& value, uint16_t type, uint16_t size, std::string* out) {
  out->clear();
  // A text value goes only into a text field, and a number only into a field that is not text.
  if ((type == host::kTypeText) != value.isText) return false;
  bool fits = false;
  if (type == host::kTypeText) {
    // A longer text is cut to `size` bytes; a shorter one is not padded here.
    out->assign(value.text, 0, std::min<size_t>(value.text.size(), size));
    fits = true;
  } else if (type == host::kTypeInt16 && size == sizeof(int16_t)) {
    fits = IntegerBytes<int16_t>(value.number, out);
  } else if (type == host::kTypeInt32 && size == sizeof(int32_t)) {
    fits = IntegerBytes<int32_t>(value.number, out);
  } else if (type == host::kTypeDecimal && size > 0) {
    // The zero-filled buffer of the field's size receives `value.number`, which is read as a count
    // of units of the last decimal place.
    out->assign(size, '\0');
    fits = host::decFromScaled(out->data(), size, value.number) == host::VIEW_OK;
  }
  // On any refusal `out` is left empty.
  if (!fits) out->clear();
  return fits;
}

host::Status RefusedPredefinedValue(host::SessionId s, const char* viewId,
                                    const FieldValue& value) {
  // Text is shown in quotes; a number is shown in decimal digits, for example -5 as -5.
  const std::string shown = value.isText ? "\"" + value.text + "\"" : std::to_string(value.number);
  host::msgPost(s, host::kAppQX, kMsgPredefinedValue, 3, viewId, value.field.c_str(),
                shown.c_str());
  return host::HOST_BAD_ARGUMENT;
}

}  // namespace qxdesign
