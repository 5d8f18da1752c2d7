// Field get and put on the current record image (field_access.h).
#include "field_access.h"

#include <cstring>

#include "host/alloc.h"
#include "host/roto.h"
#include "host/table.h"
#include "field_types.h"
#include "hostmap.h"
#include "messages.h"

namespace tmpl {
namespace {

// Writes the empty value of the field's type over `size` bytes (zero bytes
// for a type without one).
void Clear(const host::FieldEntry& f, void* at, size_t size) {
  if (ClearField(at, f.type, size) != host::VIEW_OK) std::memset(at, 0, size);
}

// eValidation error, then the enabled test (message 32704, 1143).
host::Status CheckEnabled(ViewInstance* v, int32_t n) {
  if (host::isError(v->eValidation)) return v->eValidation;
  if ((v->attribs[n] & kAttrEnabled) == 0) {
    ErrorMsg32704(v, n);
    return host::VIEW_NOT_ENABLED;
  }
  return host::VIEW_OK;
}

// Normalises the caller's value into `work` (the field's size): the empty
// value of the type, then the caller's bytes over it (text up to a NUL).
void Normalize(const host::FieldEntry& f, const unsigned char* src, size_t size,
               unsigned char* work) {
  Clear(f, work, f.wLength);
  size_t n = size < f.wLength ? size : f.wLength;
  if (f.type == host::kTypeText) {
    const void* nul = std::memchr(src, '\0', n);
    if (nul != nullptr) n = static_cast<size_t>(static_cast<const unsigned char*>(nul) - src);
  }
  std::memcpy(work, src, n);
}

host::Status RunPutHook(ViewInstance* v, int32_t n, const void* value, uint16_t size) {
  PutHook hook = v->desc->hooks.putEtc;
  if (hook == nullptr) return host::VIEW_OK;
  return mapViewError(host::OP_PUT, hook(v, n, value, size));
}

}  // namespace

host::Status genGet(ViewInstance* v, int32_t n, void* buf, int32_t size) {
  const ViewDescriptor& d = *v->desc;
  if (!FieldValid(d, n)) {
    ErrorFieldIndex(v, n);
    return host::VIEW_REFUSED;
  }
  if (buf == nullptr || size < 0) return host::VIEW_BAD_SIZE;
  host::Status s = CheckEnabled(v, n);
  if (s != host::VIEW_OK) return s;
  const host::FieldEntry& f = FieldDef(d, n);
  const size_t want = static_cast<size_t>(size);
  const size_t copy = want < f.wLength ? want : f.wLength;
  Clear(f, buf, want);
  std::memcpy(buf, FieldData(v, n, v->images), copy);
  return host::VIEW_OK;
}

host::Status genPut(ViewInstance* v, int32_t n, const void* buf, int32_t size, bool verify) {
  (void)verify;  // value checks belong to the verification layer
  v->valueChanged = 0;
  const ViewDescriptor& d = *v->desc;
  if (!FieldValid(d, n)) {
    ErrorFieldIndex(v, n);
    return host::VIEW_BAD_FIELD;
  }
  if (buf == nullptr || size < 0) return host::VIEW_BAD_SIZE;
  host::Status s = CheckEnabled(v, n);
  if (s != host::VIEW_OK) return s;
  if ((v->attribs[n] & kAttrEditable) == 0) {
    ErrorMsg32705(v, n);
    return host::VIEW_NOT_EDITABLE;
  }

  const host::FieldEntry& f = FieldDef(d, n);
  auto* work = static_cast<unsigned char*>(host::memAlloc(f.wLength));
  if (work == nullptr) {
    ErrorMsg32703(v, TextArg::Number(OpText(CurrentOp(v))));
    return host::VIEW_NO_MEMORY;
  }
  Normalize(f, static_cast<const unsigned char*>(buf), static_cast<size_t>(size), work);

  unsigned char* field = FieldData(v, n, v->images);
  if (std::memcmp(field, work, f.wLength) != 0) {
    v->valueChanged = 1;
    std::memcpy(field, work, f.wLength);
    v->attribs[n] |= kAttrChanged;
    v->recordChanged = 1;
    v->verified = 0;
    if (v->attribs[n] & kAttrOrderKey) {
      // A new value in a key field of the current order: the browse
      // position no longer holds.
      v->fetchPositioned = 0;
      v->filterSelectMode = 0;
      v->locked = 0;
      v->located = 0;
    }
  }
  s = RunPutHook(v, n, work, f.wLength);
  host::memFree(work);
  return s;
}

}  // namespace tmpl
