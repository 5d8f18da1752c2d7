// Records of other views named by a code (lookup_record.h).
#include "lookup_record.h"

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
  s = viewExtendedPut(slot, kLookupKey, code, size, true);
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

}  // namespace tmpl
