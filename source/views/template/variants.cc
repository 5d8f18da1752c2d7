// Build variants of the template (variants.h).
//
// Map: handlers; adapters; the dispatch hook.
#include "variants.h"

#include <cstring>

#include "field_access.h"
#include "field_types.h"
#include "host/trace.h"

namespace tmpl {

// --- handlers -----------------------------------------------------------------------

host::Status genDirtyInline(ViewInstance* v, void* out) {
  // A null out answers VIEW_BAD_SIZE before anything is written. The flag goes out as a 32-bit
  // word through memcpy, so out need not be aligned for int32_t.
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  const int32_t changed = v->recordChanged;
  std::memcpy(out, &changed, sizeof changed);
  return host::VIEW_OK;
}

host::Status GetNewerBuild(ViewInstance* v, int32_t n, void* buf, int32_t size) {
  // A null buffer, a negative size, an invalid field number or any field that is not packed
  // decimal goes straight to genGet, so only packed-decimal gets can reach the traces below.
  const ViewDescriptor& d = *v->desc;
  if (buf == nullptr || size < 0 || !FieldValid(d, n) || FieldDef(d, n).type != kTypeDecimal)
    return genGet(v, n, buf, size);
  const int32_t field = FieldDef(d, n).wLength;
  // result is min(size, field length) and is used only in the trace texts. For example, a 6-byte
  // buffer and a bcd[10] field give 6.
  const int32_t result = size < field ? size : field;
  // Matching sizes stay silent, and so do sizes of kGetWarnBelow (255) or more. So 10, 255 and 300
  // give no warning, while 6 does.
  if (size != field && size < kGetWarnBelow)
    host::tracePrintf("WARNING: target is size %d, copying bcd[%d] into [%d] bytes", size, field,
                      result);
  const host::Status s = genGet(v, n, buf, size);
  // The overflow trace depends only on genGet answering VIEW_BAD_SIZE. The status goes back to the
  // caller unchanged.
  if (s == host::VIEW_BAD_SIZE)
    host::tracePrintf("ERROR: overflow copying bcd[%d] into buffer of [%d]", field, result);
  return s;
}

namespace {

// --- adapters ---------------------------------------------------------------------------

host::Status OpDirtyInline(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // The request's lpArg1 carries the caller's output pointer.
  return genDirtyInline(v, r->lpArg1);
}

host::Status OpGetNewerBuild(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                             int32_t) {
  // lField names the field, lpArg1 is the buffer, and lParam carries the buffer size, narrowed to
  // 32 bits.
  return GetNewerBuild(v, r->lField, r->lpArg1, static_cast<int32_t>(r->lParam));
}

}  // namespace

// --- the dispatch hook ----------------------------------------------------------------------

OpHandler VariantHandler(const ViewDescriptor& d, int32_t op) {
  switch (op) {
    // A nullptr leaves the template's common handler in charge. OP_DIRTY is taken over only for
    // views flagged kViewDirtyInline, and OP_GET only for build kBuild68A.
    case host::OP_DIRTY: return (d.flags & kViewDirtyInline) ? OpDirtyInline : nullptr;
    case host::OP_GET: return d.build == kBuild68A ? OpGetNewerBuild : nullptr;
    default: return nullptr;
  }
}

}  // namespace tmpl
