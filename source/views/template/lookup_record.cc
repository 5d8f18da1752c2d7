// Records of other views named by a code (lookup_record.h).
#include "lookup_record.h"

#include <cstring>
#include <vector>

#include "composites.h"
#include "field_types.h"
#include "init_verify.h"
#include "viewcalls.h"

namespace tmpl {
namespace {

constexpr int32_t kLookupKey = 1;     // the looked-up views' key field
constexpr int32_t kLookupActive = 3;  // their SWACTV

}  // namespace

host::Status ReadLookupRecord(ViewInstance* v, int32_t c, const void* code, int32_t size,
                              bool* found) {
  *found = false;
  host::Status s = OpenComposite(v, c);
  if (host::isError(s)) return s;
  const CompositeSlot& slot = v->composites[c];
  // The code as stored, in the looked-up view's form (its mask capitalises
  // as when typed) but not checked: one that does not fit the view's key
  // names no record, and whether it is sound is the verification's
  // question, answered in the calling view's words.
  s = viewExtendedPut(slot, kLookupKey, code, size, false);
  if (host::isError(s)) return s;
  int32_t exists = 0;
  s = viewExtendedExists(slot, &exists);
  if (host::isError(s) || exists == 0) return host::isError(s) ? s : host::VIEW_OK;
  s = viewExtendedRead(slot);
  if (host::isError(s)) return s;
  *found = true;
  return host::VIEW_OK;
}

host::Status CheckActiveCode(ViewInstance* v, int32_t c, const void* code, int32_t size,
                             const char* label) {
  const LookupSpec spec = {c, kLookupKey, size,         static_cast<const char*>(code), label, 0, 1,
                           1, 0,          kLookupActive};
  if (VerifyLookup(v, spec)) return host::VIEW_OK;
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

void ClearViewFields(ViewInstance* v, int32_t first, int32_t last) {
  for (int32_t n = first; n <= last; ++n) {
    if (!FieldValid(*v->desc, n)) continue;
    const host::FieldEntry& f = FieldDef(*v->desc, n);
    ClearField(FieldData(v, n, v->images), f.type, f.wLength);
  }
}

host::Status CopyFromLookup(ViewInstance* v, int32_t c, int32_t codeField, const LookupCopy* copies,
                            size_t count, int32_t clearFirst, int32_t clearLast, bool* found) {
  if (found != nullptr) *found = false;
  ClearViewFields(v, clearFirst, clearLast);
  const host::FieldEntry& f = FieldDef(*v->desc, codeField);
  const unsigned char* code = FieldData(v, codeField, v->images);
  bool blank = true;
  for (uint16_t i = 0; i < f.wLength && blank; ++i) blank = code[i] == ' ' || code[i] == '\0';
  if (blank) return host::VIEW_OK;
  bool read = false;
  host::Status s = ReadLookupRecord(v, c, code, f.wLength, &read);
  if (host::isError(s) || !read) return s;
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) total += copies[i].size;
  std::vector<unsigned char> values(total);
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    s = viewExtendedGet(v->composites[c], copies[i].from, values.data() + at, copies[i].size);
    if (host::isError(s)) return s;
    at += copies[i].size;
  }
  at = 0;
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(FieldData(v, copies[i].to, v->images), values.data() + at, copies[i].size);
    at += copies[i].size;
  }
  if (found != nullptr) *found = true;
  return host::VIEW_OK;
}

}  // namespace tmpl
