// Writing predefined records (predefined_insert.h).
#include "design/predefined_insert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/decimal.h"
#include "host/table.h"
#include "template/field_access.h"
#include "template/init_verify.h"
#include "template/table_layer.h"

namespace qxdesign {

int32_t FieldByName(const tmpl::ViewDescriptor& d, std::string_view name) {
  constexpr size_t kNameWidth = sizeof(host::FieldEntry::name);
  if (name.size() > kNameWidth) return 0;
  char padded[kNameWidth];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, name.data(), name.size());
  for (int32_t n = 1; n <= d.fieldCount; ++n) {
    if (!tmpl::FieldValid(d, n)) continue;
    if (std::memcmp(tmpl::FieldDef(d, n).name, padded, sizeof padded) == 0) return n;
  }
  return 0;
}

host::Status PutValue(tmpl::ViewInstance* v, const FieldValue& value) {
  const int32_t n = FieldByName(*v->desc, value.field);
  if (n == 0) return host::HOST_BAD_ARGUMENT;
  const host::FieldEntry& e = tmpl::FieldDef(*v->desc, n);
  const bool text = e.type == host::kTypeText;
  if (text != value.isText) return host::HOST_BAD_ARGUMENT;
  if (text)
    return tmpl::genPut(v, n, value.text.data(), static_cast<int32_t>(value.text.size()), true);
  switch (e.type) {
    case host::kTypeInt16: {
      if (value.number < INT16_MIN || value.number > INT16_MAX) return host::HOST_BAD_ARGUMENT;
      const auto x = static_cast<int16_t>(value.number);
      return tmpl::genPut(v, n, &x, sizeof x, true);
    }
    case host::kTypeInt32: {
      if (value.number < INT32_MIN || value.number > INT32_MAX) return host::HOST_BAD_ARGUMENT;
      const auto x = static_cast<int32_t>(value.number);
      return tmpl::genPut(v, n, &x, sizeof x, true);
    }
    case host::kTypeDecimal: {
      unsigned char packed[16] = {};
      if (e.wLength > sizeof packed) return host::HOST_BAD_ARGUMENT;
      const host::Status s = host::decFromScaled(packed, e.wLength, value.number);
      if (s != host::VIEW_OK) return host::HOST_BAD_ARGUMENT;
      return tmpl::genPut(v, n, packed, e.wLength, true);
    }
    default: return host::HOST_BAD_ARGUMENT;
  }
}

host::Status WriteValue(tmpl::ViewInstance* v, const FieldValue& value) {
  const int32_t n = FieldByName(*v->desc, value.field);
  if (n == 0) return host::HOST_BAD_ARGUMENT;
  const host::FieldEntry& e = tmpl::FieldDef(*v->desc, n);
  const bool text = e.type == host::kTypeText;
  if (text != value.isText) return host::HOST_BAD_ARGUMENT;
  unsigned char* at = tmpl::FieldData(v, n, v->images);
  if (text) {
    std::memset(at, ' ', e.wLength);
    std::memcpy(at, value.text.data(), std::min<size_t>(value.text.size(), e.wLength));
    return host::VIEW_OK;
  }
  switch (e.type) {
    case host::kTypeInt16: {
      if (value.number < INT16_MIN || value.number > INT16_MAX) return host::HOST_BAD_ARGUMENT;
      const auto x = static_cast<int16_t>(value.number);
      std::memcpy(at, &x, sizeof x);
      return host::VIEW_OK;
    }
    case host::kTypeInt32: {
      if (value.number < INT32_MIN || value.number > INT32_MAX) return host::HOST_BAD_ARGUMENT;
      const auto x = static_cast<int32_t>(value.number);
      std::memcpy(at, &x, sizeof x);
      return host::VIEW_OK;
    }
    case host::kTypeDecimal: {
      unsigned char packed[16] = {};
      if (e.wLength > sizeof packed) return host::HOST_BAD_ARGUMENT;
      if (host::decFromScaled(packed, e.wLength, value.number) != host::VIEW_OK)
        return host::HOST_BAD_ARGUMENT;
      std::memcpy(at, packed, e.wLength);
      return host::VIEW_OK;
    }
    default: return host::HOST_BAD_ARGUMENT;
  }
}

namespace {

// Initialises the record, writes `fields` through `write`, verifies and
// inserts.
template <typename Write>
host::Status InsertWith(tmpl::ViewInstance* v, const std::vector<FieldValue>& fields, Write write) {
  host::Status s = tmpl::InitBody(v);
  if (host::isError(s)) return s;
  for (const FieldValue& f : fields) {
    s = write(v, f);
    if (host::isError(s)) return s;
  }
  s = tmpl::xxxVerify(v, 1);
  if (host::isError(s)) return s;
  return tmpl::fileInsert(v);
}

}  // namespace

host::Status InsertPredefined(tmpl::ViewInstance* v, const std::vector<FieldValue>& fields) {
  return InsertWith(v, fields, PutValue);
}

host::Status InsertPredefinedAsWritten(tmpl::ViewInstance* v,
                                       const std::vector<FieldValue>& fields) {
  return InsertWith(v, fields, WriteValue);
}

}  // namespace qxdesign
