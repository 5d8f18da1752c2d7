// The description column's measure check (column_measure.h).
#include "design/column_measure.h"

#include <string>
#include <string_view>

#include "host/message.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxdesign {

host::Status CheckDescriptionMeasure(tmpl::ViewInstance* v, int32_t field, const void* value) {
  constexpr int32_t kColSetId = 1;  // the header's key, field 1
  // Fixed-width host fields are padded with blanks or NULs, so both are dropped before the text
  // goes into the message.
  const auto trimmed = [](const char* p, size_t n) {
    std::string_view s(p, n);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return std::string(s);
  };
  const host::FieldEntry& key = tmpl::FieldDef(*v->desc, kColSetId);
  const host::FieldEntry& e = tmpl::FieldDef(*v->desc, field);
  // The set's code is read from the header's key field in the view's images, at the key's defined
  // length.
  const std::string where =
      "The description column of column set " +
      trimmed(reinterpret_cast<const char*>(tmpl::FieldData(v, kColSetId, v->images)), key.wLength);
  // The field's name comes from its descriptor entry, a fixed-size array that is trimmed the same
  // way.
  const std::string fault = ColumnMeasureFault(where, trimmed(e.name, sizeof e.name),
                                               static_cast<const unsigned char*>(value));
  if (fault.empty()) return host::VIEW_OK;
  // The fault text is posted at severity 3 before the put is refused, so the user sees which
  // measure failed and why.
  host::msgPostText(v->hpib, 3, fault);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace qxdesign
