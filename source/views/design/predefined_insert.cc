// Writing predefined records (predefined_insert.h).
#include "design/predefined_insert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/table.h"
#include "template/field_access.h"
#include "template/init_verify.h"
#include "template/table_layer.h"

namespace qxdesign {

int32_t FieldByName(const tmpl::ViewDescriptor& d, std::string_view name) {
  constexpr size_t kNameWidth = sizeof(host::FieldEntry::name);
  // A name longer than the stored width can never match. The shorter ones are blank-padded so that
  // the whole fixed-width name is compared byte for byte: "DESC" matches only a stored "DESC"
  // followed by blanks.
  if (name.size() > kNameWidth) return 0;
  char padded[kNameWidth];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, name.data(), name.size());
  for (int32_t n = 1; n <= d.fieldCount; ++n) {
    // Only field numbers 1 to fieldCount that FieldValid accepts are searched. The first field
    // with the name wins.
    if (!tmpl::FieldValid(d, n)) continue;
    if (std::memcmp(tmpl::FieldDef(d, n).name, padded, sizeof padded) == 0) return n;
  }
  return 0;
}

host::Status PutValue(tmpl::ViewInstance* v, const FieldValue& value) {
  const int32_t n = FieldByName(*v->desc, value.field);
  if (n == 0) return host::HOST_BAD_ARGUMENT;
  const host::FieldEntry& e = tmpl::FieldDef(*v->desc, n);
  std::string bytes;
  // The value is turned into the field's byte image first, so a mismatch returns before anything
  // reaches the record.
  if (!FieldValueBytes(value, e.type, e.wLength, &bytes)) return host::HOST_BAD_ARGUMENT;
  return tmpl::genPut(v, n, bytes.data(), static_cast<int32_t>(bytes.size()), true);
}

host::Status WriteValue(tmpl::ViewInstance* v, const FieldValue& value) {
  const int32_t n = FieldByName(*v->desc, value.field);
  if (n == 0) return host::HOST_BAD_ARGUMENT;
  const host::FieldEntry& e = tmpl::FieldDef(*v->desc, n);
  std::string bytes;
  if (!FieldValueBytes(value, e.type, e.wLength, &bytes)) return host::HOST_BAD_ARGUMENT;
  // Points straight into the record buffer, so no checks and no put hook see this write.
  unsigned char* at = tmpl::FieldData(v, n, v->images);
  // A text is blank-padded to its field; every other value fills it.
  std::memset(at, ' ', e.wLength);
  // Copies bytes.size() bytes over the padding. This relies on FieldValueBytes, which was given
  // e.wLength, to produce no more than the field holds.
  std::memcpy(at, bytes.data(), bytes.size());
  return host::VIEW_OK;
}

namespace {

// Initialises the record, writes `fields` through `write`, verifies and
// inserts.
template <typename Write>
host::Status InsertWith(tmpl::ViewInstance* v, const std::vector<FieldValue>& fields, Write write) {
  // The record is initialised first so that the defaults and the new-record hook are in place
  // before the listed values overwrite them.
  host::Status s = tmpl::InitBody(v);
  if (host::isError(s)) return s;
  for (const FieldValue& f : fields) {
    s = write(v, f);
    // Only HOST_BAD_ARGUMENT is turned into the predefined-value refusal naming the view and the
    // value. Other errors return as the step left them.
    if (s == host::HOST_BAD_ARGUMENT) return RefusedPredefinedValue(v->hpib, v->desc->viewId, f);
    if (host::isError(s)) return s;
  }
  // Verification runs once all values are in, so checks that span fields see the finished record.
  // The insert is reached only if every step before it succeeded.
  s = tmpl::xxxVerify(v, 1);
  if (host::isError(s)) return s;
  return tmpl::fileInsert(v);
}

}  // namespace

host::Status InsertPredefined(tmpl::ViewInstance* v, const std::vector<FieldValue>& fields) {
  // Every value goes through PutValue, so field checks and the view's put hook run as they would
  // for a user's put.
  return InsertWith(v, fields, PutValue);
}

host::Status InsertPredefinedAsWritten(tmpl::ViewInstance* v,
                                       const std::vector<FieldValue>& fields) {
  // Every value goes through WriteValue, which bypasses checks and the put hook.
  return InsertWith(v, fields, WriteValue);
}

}  // namespace qxdesign
