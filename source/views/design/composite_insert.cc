// Writing predefined records through a composite (composite_insert.h).
#include "design/composite_insert.h"

#include <algorithm>

#include "host/table.h"
#include "template/viewcalls.h"

namespace qxdesign {
namespace {

constexpr size_t kNameWidth = 10;

std::string Trimmed(const char* text, size_t width) {
  size_t len = 0;
  while (len < width && text[len] != '\0') ++len;
  while (len > 0 && text[len - 1] == ' ') --len;
  return std::string(text, len);
}

host::Status Put(const tmpl::CompositeSlot& c, const CompositeField& f, const FieldValue& value) {
  if (f.type == host::kTypeText) {
    if (!value.isText) return host::HOST_BAD_ARGUMENT;
    const size_t size = std::min<size_t>(value.text.size(), f.size);
    return tmpl::viewExtendedPut(c, f.number, value.text.data(), static_cast<int32_t>(size), true);
  }
  if (value.isText) return host::HOST_BAD_ARGUMENT;
  if (f.type == host::kTypeInt16 && f.size == sizeof(int16_t)) {
    if (value.number < INT16_MIN || value.number > INT16_MAX) return host::HOST_BAD_ARGUMENT;
    const auto x = static_cast<int16_t>(value.number);
    return tmpl::viewExtendedPut(c, f.number, &x, sizeof x, true);
  }
  if (f.type == host::kTypeInt32 && f.size == sizeof(int32_t)) {
    if (value.number < INT32_MIN || value.number > INT32_MAX) return host::HOST_BAD_ARGUMENT;
    const auto x = static_cast<int32_t>(value.number);
    return tmpl::viewExtendedPut(c, f.number, &x, sizeof x, true);
  }
  return host::HOST_BAD_ARGUMENT;
}

}  // namespace

host::Status FindCompositeFields(const tmpl::CompositeSlot& c, const std::set<std::string>& names,
                                 CompositeFields* out) {
  out->clear();
  for (int32_t n = 1; out->size() < names.size(); ++n) {
    char name[kNameWidth + 6] = {};
    char description[64] = {};
    host::Status s = tmpl::viewExtendedName(c, n, name, description);
    if (host::isError(s)) return s;
    const std::string found = Trimmed(name, kNameWidth);
    if (names.count(found) == 0) continue;
    uint16_t type[4] = {};
    s = tmpl::viewExtendedType(c, n, type);
    if (host::isError(s)) return s;
    (*out)[found] = {n, type[0], type[1]};
  }
  return host::VIEW_OK;
}

host::Status InsertThroughComposite(const tmpl::CompositeSlot& c, const CompositeFields& fields,
                                    const std::vector<FieldValue>& values) {
  host::Status s = tmpl::viewExtendedInit(c);
  if (host::isError(s)) return s;
  for (const FieldValue& value : values) {
    const auto it = fields.find(value.field);
    if (it == fields.end()) return host::HOST_BAD_ARGUMENT;
    s = Put(c, it->second, value);
    if (host::isError(s)) return s;
  }
  s = tmpl::viewExtendedVerify(c);
  if (host::isError(s)) return s;
  return tmpl::viewExtendedInsert(c);
}

}  // namespace qxdesign
