// Field get and put on the current record image (field_access.h).
//
// Map: helpers; pseudo-fields and the entity tag; normalisation and edit
// masks; get; put; block get and put; record-image helpers; adapters.
#include "field_access.h"

#include <cstdio>
#include <cstring>

#include "field_info.h"
#include "field_types.h"
#include "host/alloc.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/table.h"
#include "host/text.h"
#include "hostmap.h"
#include "init_verify.h"
#include "layer_ops.h"
#include "messages.h"
#include "revisions.h"
#include "rights.h"
#include "view_trace.h"

namespace tmpl {
namespace {

// Field values up to this length are normalised in a buffer on the stack
// (a put is called once per field of every record written).
constexpr size_t kPutStackBuffer = 256;

// --- helpers ---------------------------------------------------------------------

FieldShape ShapeOf(const host::FieldEntry& f) {
  return FieldShape{f.type, f.wLength, static_cast<int16_t>(f.decimals)};
}

bool IsPacked(uint16_t type) {
  return type == kTypeDecimal || type == kTypeDate || type == kTypeTime;
}

// Writes the empty value of the field's type over `size` bytes (zero bytes
// for a type without one).
void Clear(const host::FieldEntry& f, void* at, size_t size) {
  if (ClearField(at, f.type, size) != host::VIEW_OK) std::memset(at, 0, size);
}

// eValidation error, then the enabled test (message 32704, 1143).
host::Status CheckEnabled(ViewInstance* v, int32_t n) {
  if (host::isError(v->call.eValidation)) return v->call.eValidation;
  if ((v->attribs[n] & kAttrEnabled) == 0) {
    ErrorNotEnabled(v, n);
    return host::VIEW_NOT_ENABLED;
  }
  return host::VIEW_OK;
}

host::Status NoMemory(ViewInstance* v) {
  ErrorNoMemory(v, TextArg::Number(OpText(CurrentOp(v))));
  return host::VIEW_NO_MEMORY;
}

host::Status RunPutHook(ViewInstance* v, int32_t n, const void* value, uint16_t size) {
  PutHook hook = v->desc->hooks.putEtc;
  if (hook == nullptr) return host::VIEW_OK;
  return TMPL_TRACED(v, "rvMapViewErrorToExtended((9),(PutEtc (lpv, field, value, size)))",
                     mapViewError(host::OP_PUT, hook(v, n, value, size)));
}

// --- pseudo-fields and the entity tag ------------------------------------------------

bool IsPseudo(int32_t n) { return n >= kPseudoEtag && n <= kPseudoExtension && n != kPseudoView; }

// The record's bytes beyond the first stored table's definition.
unsigned char* Extension(ViewInstance* v, size_t* length) {
  const ViewDescriptor& d = *v->desc;
  *length = 0;
  if (d.storedTableCount <= 0) return nullptr;
  const uint32_t defined = d.tables[0].spec->recordLength;
  if (v->imageLength[0] <= defined) return nullptr;
  *length = v->imageLength[0] - defined;
  return v->images[0] + defined;
}

// The audit stamp: the four fields after key 0 of the first stored table
// (date 5, time 5, user 8, organisation 6); nullptr when the view has none.
const host::FieldEntry* AuditStamp(const ViewDescriptor& d) {
  if (d.storedTableCount <= 0) return nullptr;
  const TableDef& t = d.tables[0];
  const uint16_t k = t.spec->key0Segments;
  if (t.spec->fieldCount < k + 4) return nullptr;
  const host::FieldEntry* f = t.fields + k;
  if (f[0].type != kTypeDate || f[0].wLength != host::kDateSize || f[1].type != kTypeTime ||
      f[1].wLength != host::kTimeSize || f[2].wLength != 8 || f[3].wLength != 6)
    return nullptr;
  return f;
}

// A packed date or time as its 8-digit text, zero-filled on the left.
void EightDigits(const unsigned char* packed, char* out) {
  int64_t value = 0;
  if (host::decToScaled64(packed, host::kDateSize, &value) != 0 || value < 0 || value > 99999999)
    value = 0;
  char text[9];
  std::snprintf(text, sizeof text, "%08lld", static_cast<long long>(value));
  std::memcpy(out, text, 8);
}

// Reads 8 characters as a packed date or time; false when not a number.
bool FromEightDigits(const unsigned char* in, unsigned char* packed) {
  char text[9];
  std::memcpy(text, in, 8);
  text[8] = '\0';
  for (int i = 0; i < 8; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return host::decFromText(packed, host::kDateSize, 0, text) == 0;
}

bool EtagSizeOk(ViewInstance* v, int32_t size) {
  if (size == kEtagSize) return true;
  PostTemplateMessage(v->hpib, kMsgEtagSize, TextArg::Number(v->desc->textBase + 1),
                      TextArg::Text("ETAG"));
  return false;
}

// Copies a word of `width` bytes out of or into a caller's buffer of `size`
// bytes; VIEW_BAD_SIZE for a buffer too small for it.
host::Status WordOut(const void* word, size_t width, void* buf, int32_t size) {
  if (static_cast<size_t>(size) < width) return host::VIEW_BAD_SIZE;
  std::memcpy(buf, word, width);
  return host::VIEW_OK;
}

host::Status WordIn(void* word, size_t width, const void* buf, int32_t size) {
  if (static_cast<size_t>(size) < width) return host::VIEW_BAD_SIZE;
  std::memcpy(word, buf, width);
  return host::VIEW_OK;
}

// The pseudo-field get table. `buf` is not null, size >= 0.
host::Status GetPseudo(ViewInstance* v, int32_t n, void* buf, int32_t size) {
  switch (n) {
    case kPseudoExtension: {
      size_t length = 0;
      const unsigned char* ext = Extension(v, &length);
      const size_t want = static_cast<size_t>(size);
      const size_t copy = want < length ? want : length;
      std::memset(buf, 0, want);
      if (copy != 0) std::memcpy(buf, ext, copy);
      return host::VIEW_OK;
    }
    case kPseudoWord997: return WordOut(&v->pseudo997, sizeof v->pseudo997, buf, size);
    case kPseudoUnposted: {
      // Unposted revisions exist only in a detail view's line cache; an
      // instance without one never holds any (its inner dirty test, which
      // a tracing view traces, answers 0 at level 1).
      const uint16_t unposted = RevisionInnerDirty(v, 1) != 0 ? 1 : 0;
      return WordOut(&unposted, sizeof unposted, buf, size);
    }
    case kPseudoOne: {
      const uint16_t one = 1;
      return WordOut(&one, sizeof one, buf, size);
    }
    case kPseudoWord994: return WordOut(&v->pseudo994, sizeof v->pseudo994, buf, size);
    case kPseudoWord993: return WordOut(&v->pseudo993, sizeof v->pseudo993, buf, size);
    default:  // kPseudoEtag
      return GetETAG(v, buf, size);
  }
}

// The pseudo-field put table; false for a number that has no put (it is
// then an ordinary, invalid field number).
bool PutPseudo(ViewInstance* v, int32_t n, const void* buf, int32_t size, host::Status* s) {
  switch (n) {
    case kPseudoExtension: {
      size_t length = 0;
      unsigned char* ext = Extension(v, &length);
      const size_t want = static_cast<size_t>(size);
      const size_t copy = want < length ? want : length;
      if (copy != 0) std::memcpy(ext, buf, copy);
      *s = host::VIEW_OK;
      return true;
    }
    case kPseudoWord997: *s = WordIn(&v->pseudo997, sizeof v->pseudo997, buf, size); return true;
    case kPseudoWord994: *s = WordIn(&v->pseudo994, sizeof v->pseudo994, buf, size); return true;
    case kPseudoWord993: *s = WordIn(&v->pseudo993, sizeof v->pseudo993, buf, size); return true;
    case kPseudoEtag: *s = PutETAG(v, buf, size); return true;
    default: return false;
  }
}

}  // namespace

host::Status GetETAG(ViewInstance* v, void* buf, int32_t size) {
  if (!EtagSizeOk(v, size)) return host::VIEW_BAD_SIZE;
  char tag[kEtagSize];
  std::memset(tag, ' ', sizeof tag);
  std::memset(tag, '0', 16);
  const host::FieldEntry* stamp = AuditStamp(*v->desc);
  if (stamp != nullptr) {
    const unsigned char* image = v->images[0];
    EightDigits(image + stamp[0].offset, tag);
    EightDigits(image + stamp[1].offset, tag + 8);
    std::memcpy(tag + 16, image + stamp[2].offset, 8);
    std::memcpy(tag + 24, image + stamp[3].offset, 6);
  }
  std::memcpy(buf, tag, sizeof tag);
  return host::VIEW_OK;
}

host::Status PutETAG(ViewInstance* v, const void* buf, int32_t size) {
  if (!EtagSizeOk(v, size)) return host::VIEW_BAD_SIZE;
  const host::FieldEntry* stamp = AuditStamp(*v->desc);
  if (stamp == nullptr) return host::VIEW_OK;
  const auto* tag = static_cast<const unsigned char*>(buf);
  unsigned char date[host::kDateSize], time[host::kTimeSize];
  if (!FromEightDigits(tag, date) || !FromEightDigits(tag + 8, time))
    return host::VIEW_CHECK_FAILED;
  unsigned char* image = v->images[0];
  unsigned char* d = image + stamp[0].offset;
  unsigned char* t = image + stamp[1].offset;
  unsigned char* u = image + stamp[2].offset;
  unsigned char* o = image + stamp[3].offset;
  const bool differs = host::decCompare(d, host::kDateSize, 0, date, host::kDateSize, 0) != 0 ||
                       host::decCompare(t, host::kTimeSize, 0, time, host::kTimeSize, 0) != 0 ||
                       std::memcmp(u, tag + 16, 8) != 0 || std::memcmp(o, tag + 24, 6) != 0;
  if (differs) {
    std::memcpy(d, date, sizeof date);
    std::memcpy(t, time, sizeof time);
    std::memcpy(u, tag + 16, 8);
    std::memcpy(o, tag + 24, 6);
    v->recordChanged = true;
  }
  return host::VIEW_OK;
}

// --- normalisation and edit masks --------------------------------------------------

namespace {

// The last steps of a normalisation, on the value in `target`: the edit
// mask of presentation `p` (a failure only noted in *maskFailed), then a
// pending validation error.
host::Status NormalizeEnd(ViewInstance* v, int32_t n, const EditRecord* p, void* target,
                          size_t fsize, int32_t* maskFailed) {
  if (p != nullptr && p->kind == 'M' &&
      ApplyMask(v, n, p, target, static_cast<int32_t>(fsize)) == 0)
    *maskFailed = 1;
  if (host::isError(v->call.eValidation)) return v->call.eValidation;
  return host::VIEW_OK;
}

}  // namespace

host::Status NormalizeFieldBuffer(ViewInstance* v, int32_t n, const void* src, int32_t srcSize,
                                  void* target, int32_t* maskFailed) {
  *maskFailed = 0;
  const EditRecord* const p = FieldPresentation(v, n);
  const host::FieldEntry& f = FieldDef(*v->desc, n);
  const size_t fsize = f.wLength;
  const size_t ssize = static_cast<size_t>(srcSize);
  const auto* in = static_cast<const unsigned char*>(src);
  // The common values go straight into the target: a value of the field's
  // size that normalising keeps as it is (PutKeepsValue), a text (up to its
  // first NUL, blank-padded), and a value of another type that fills the
  // field.
  if (ssize == fsize && PutKeepsValue(f, in)) {
    std::memmove(target, in, fsize);
    return NormalizeEnd(v, n, p, target, fsize, maskFailed);
  }
  if (f.type == kTypeText) {
    const size_t most = ssize < fsize ? ssize : fsize;
    const void* nul = std::memchr(in, '\0', most);
    const size_t len =
        nul != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - in) : most;
    auto* out = static_cast<unsigned char*>(target);
    std::memmove(out, in, len);
    std::memset(out + len, ' ', fsize - len);
    return NormalizeEnd(v, n, p, target, fsize, maskFailed);
  }
  if (!IsPacked(f.type) && ssize >= fsize) {
    // (Any other type takes its first bytes, which the value fills.)
    std::memmove(target, in, fsize);
    return NormalizeEnd(v, n, p, target, fsize, maskFailed);
  }
  // Most fields fit a zeroed buffer on the stack; longer ones take the heap.
  unsigned char local[kPutStackBuffer];
  unsigned char* work = local;
  if (fsize <= sizeof local) std::memset(local, 0, fsize);
  else work = static_cast<unsigned char*>(host::memAlloc(fsize));
  if (work == nullptr) return NoMemory(v);
  auto release = [&] {
    if (work != local) host::memFree(work);
  };

  if (IsPacked(f.type)) {
    // A packed value of another size is converted, never cut: cutting the
    // bytes would lose digits and the sign.
    const int dec = f.type == kTypeDecimal ? f.decimals : 0;
    host::Status s = host::VIEW_OK;
    if (ssize == fsize) std::memcpy(work, in, fsize);
    else s = host::decResize(work, static_cast<int>(fsize), dec, in, static_cast<int>(ssize), dec);
    if (s != host::VIEW_OK) {
      release();
      ErrorBadMask(v, n);
      return host::VIEW_CHECK_FAILED;
    }
    if (host::decValid(work, static_cast<int>(fsize)))
      host::decNormalize(work, static_cast<int>(fsize));
  } else {
    Clear(f, work, fsize);
    std::memcpy(work, in, ssize < fsize ? ssize : fsize);
  }
  std::memcpy(target, work, fsize);
  release();
  return NormalizeEnd(v, n, p, target, fsize, maskFailed);
}

// --- get ----------------------------------------------------------------------------------

host::Status genGet(ViewInstance* v, int32_t n, void* buf, int32_t size) {
  const ViewDescriptor& d = *v->desc;
  if (IsPseudo(n)) {
    if (buf == nullptr || size < 0) return host::VIEW_BAD_SIZE;
    return GetPseudo(v, n, buf, size);
  }
  if (!FieldValid(d, n)) {
    ErrorFieldIndex(v, n);
    return host::VIEW_REFUSED;
  }
  host::Status s = host::VIEW_OK;
  if (d.hooks.getEtc != nullptr) {
    s = TMPL_TRACED(v, "rvMapViewErrorToExtended((8),(GetEtc (lpv, field, value, size)))",
                    mapViewError(host::OP_GET, d.hooks.getEtc(v, n, buf, size)));
    if (host::isError(s)) return s;
  }
  s = CheckEnabled(v, n);
  if (s != host::VIEW_OK) return s;
  if (buf == nullptr || size < 0) return host::VIEW_BAD_SIZE;
  const host::FieldEntry& f = FieldDef(d, n);
  const unsigned char* value = FieldData(v, n, v->images);
  const size_t want = static_cast<size_t>(size);
  // A secret field answers its value only to a caller who may change the
  // record; everyone else reads blanks.
  if (host::fieldIsSecret(f) && (GetRights(v) & kRightUpdate) == 0) {
    std::memset(buf, ' ', want);
    return host::VIEW_OK;
  }

  if (IsPacked(f.type) && want != f.wLength && want != 0) {
    // The caller's size (at most 10 bytes) in the field's decimals; bytes
    // of a longer buffer beyond the field's own size are zero.
    const int dec = f.type == kTypeDecimal ? f.decimals : 0;
    const int target =
        want <= static_cast<size_t>(host::kDecMaxSize) ? static_cast<int>(want) : f.wLength;
    unsigned char packed[host::kDecMaxSize];
    s = host::decResize(packed, target, dec, value, f.wLength, dec);
    if (s == host::HOST_OVERFLOW) return host::VIEW_BAD_SIZE;
    if (s == host::VIEW_OK) {
      std::memset(buf, 0, want);
      std::memcpy(buf, packed, static_cast<size_t>(target));
      return host::VIEW_OK;
    }
    // Bytes that are no packed value are handed over as they are.
  }
  const size_t copy = want < f.wLength ? want : f.wLength;
  Clear(f, buf, want);
  std::memcpy(buf, value, copy);
  return host::VIEW_OK;
}

// --- put ----------------------------------------------------------------------------------

namespace {

// What a changing put may alter, kept so that a refused value can be taken
// back whole.
struct PutUndo {
  uint32_t attrib;
  int32_t recordChanged, verified, fetchPositioned, firstFetch, filterSelectMode, locked, located;
};

PutUndo SaveUndo(const ViewInstance* v, int32_t n) {
  return PutUndo{v->attribs[n], v->recordChanged,    v->verified, v->fetchPositioned,
                 v->firstFetch, v->filterSelectMode, v->locked,   v->located};
}

void RestoreUndo(ViewInstance* v, int32_t n, const PutUndo& u) {
  v->attribs[n] = u.attrib;
  v->recordChanged = u.recordChanged;
  v->verified = u.verified;
  v->fetchPositioned = u.fetchPositioned;
  v->firstFetch = u.firstFetch;
  v->filterSelectMode = u.filterSelectMode;
  v->locked = u.locked;
  v->located = u.located;
  v->call.valueChanged = false;
}

// Steps 6 to 9: the checks of a put with checks on. 0 or the refusal.
host::Status CheckPut(ViewInstance* v, int32_t n, const unsigned char* work, int32_t maskFailed) {
  const FieldAttr& a = v->desc->attrs[n];
  if (maskFailed != 0 && v->noValidation == 0) {
    ErrorBadMask(v, n);
    return host::VIEW_CHECK_FAILED;
  }
  int ok = 1;
  const EditRecord* const p = FieldPresentation(v, n);
  if (p != nullptr && p->kind == 'L' && a.check == nullptr) ok = VerifyList(v, p, n, work);
  else ok = VerifyDate(v, n, work);
  if (!ok) return host::VIEW_CHECK_FAILED;
  if (!VerifyCallback(v, n, work))
    return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
  if (host::isError(v->call.eValidation)) return v->call.eValidation;
  return host::VIEW_OK;
}

// Whether the record's field value `field` and the new value `work` are
// the same by the type's comparison (bytes of a value the type cannot
// compare, byte for byte). The same bytes are the same value of every type,
// and two packed values in the host's own form differ exactly when their
// bytes do; only the other cases are compared by value.
bool SameValue(const host::FieldEntry& f, const unsigned char* field, const unsigned char* work) {
  if (std::memcmp(field, work, f.wLength) == 0) return true;
  if (IsPacked(f.type) && PackedCanonical(field, f.wLength) && PackedCanonical(work, f.wLength))
    return false;
  int order = 0;
  if (typeCompare(ShapeOf(f), field, work, &order) != host::VIEW_OK)
    order = std::memcmp(field, work, f.wLength);
  return order == 0;
}

host::Status PutValue(ViewInstance* v, int32_t n, const void* buf, int32_t size, bool check,
                      unsigned char* work, unsigned char* previous) {
  const host::FieldEntry& f = FieldDef(*v->desc, n);
  int32_t maskFailed = 0;
  host::Status s = NormalizeFieldBuffer(v, n, buf, size, work, &maskFailed);
  if (s != host::VIEW_OK) return s;
  if (check) {
    s = CheckPut(v, n, work, maskFailed);
    if (s != host::VIEW_OK) return s;
  }

  unsigned char* field = FieldData(v, n, v->images);
  if (SameValue(f, field, work)) return RunPutHook(v, n, work, f.wLength);

  const PutUndo undo = SaveUndo(v, n);
  std::memcpy(previous, field, f.wLength);
  v->call.valueChanged = true;
  Clear(f, field, f.wLength);
  std::memcpy(field, work, f.wLength);
  v->attribs[n] |= kAttrChanged;
  if (!host::isError(v->call.eValidation)) {
    v->recordChanged = true;
    v->verified = false;
  }
  if (v->attribs[n] & kAttrOrderKey) {
    // A new value in a key field of the current order: the browse position
    // no longer holds.
    v->fetchPositioned = false;
    v->firstFetch = true;
    v->filterSelectMode = false;
    v->locked = false;
    v->located = false;
  }
  s = RunPutHook(v, n, field, f.wLength);
  if (host::isError(s)) {
    // The view refused the value: the record keeps the previous one, so it
    // never holds a value its dependants were not derived from.
    std::memcpy(field, previous, f.wLength);
    RestoreUndo(v, n, undo);
  }
  // The layer's step: a two-table view's second record keeps the key, a
  // header view passes a new key value on to its detail.
  return LayerAfterPut(v, n, s);
}

}  // namespace

host::Status genPut(ViewInstance* v, int32_t n, const void* buf, int32_t size, bool verify) {
  v->call.valueChanged = false;
  const ViewDescriptor& d = *v->desc;
  if (IsPseudo(n) && n != kPseudoOne && n != kPseudoUnposted) {
    if (buf == nullptr || size < 0) return host::VIEW_BAD_SIZE;
    host::Status s = host::VIEW_OK;
    if (PutPseudo(v, n, buf, size, &s)) return s;
  }
  if (!FieldValid(d, n)) {
    ErrorFieldIndex(v, n);
    return host::VIEW_BAD_FIELD;
  }
  const bool check = verify || (d.attrs[n].options & kFieldCheckAlways) != 0;
  host::Status s = CheckEnabled(v, n);
  if (s != host::VIEW_OK) return s;
  if ((v->attribs[n] & kAttrEditable) == 0) {
    ErrorNotEditable(v, n);
    return host::VIEW_NOT_EDITABLE;
  }
  if (buf == nullptr || size < 0) return host::VIEW_BAD_SIZE;

  const size_t fsize = FieldDef(d, n).wLength;
  // The value and the previous value: on the stack when they fit. Both are
  // written whole before they are read.
  unsigned char local[2 * kPutStackBuffer];
  unsigned char* work = local;
  if (2 * fsize > sizeof local) work = static_cast<unsigned char*>(host::memAlloc(2 * fsize));
  if (work == nullptr) return NoMemory(v);
  s = PutValue(v, n, buf, size, check, work, work + fsize);
  if (work != local) host::memFree(work);
  return s;
}

// --- block get and put -----------------------------------------------------------------------

host::Status genBlockGet(ViewInstance* v, int32_t count, const int32_t* fields,
                         const uint16_t* sizes, void* data) {
  if (count < 0 || (count > 0 && (fields == nullptr || sizes == nullptr || data == nullptr)))
    return host::VIEW_BAD_SIZE;
  auto* at = static_cast<unsigned char*>(data);
  host::Status kept = host::VIEW_OK;
  for (int32_t i = 0; i < count && !host::isError(kept); ++i) {
    kept = host::mergeStatus(kept, genGet(v, fields[i], at, sizes[i]));
    at += sizes[i];
  }
  return kept;
}

host::Status genBlockPut(ViewInstance* v, int32_t count, const int32_t* fields,
                         const uint16_t* sizes, const void* data, bool verify) {
  if (count < 0 || (count > 0 && (fields == nullptr || sizes == nullptr || data == nullptr)))
    return host::VIEW_BAD_SIZE;
  const auto* at = static_cast<const unsigned char*>(data);
  host::Status kept = host::VIEW_OK;
  for (int32_t i = 0; i < count && !host::isError(kept); ++i) {
    kept = host::mergeStatus(kept, genPut(v, fields[i], at, sizes[i], verify));
    at += sizes[i];
  }
  return kept;
}

// --- record-image helpers ------------------------------------------------------------------

void CopyRecords(ViewInstance* v, unsigned char** target, unsigned char* const* source) {
  for (int32_t t = 0; t < v->desc->tableCount; ++t)
    std::memcpy(target[t], source[t], v->imageLength[t]);
}

void SwapBuffers(ViewInstance* v, unsigned char** a, unsigned char** b) {
  for (int32_t t = 0; t < v->desc->tableCount; ++t) {
    unsigned char* keep = a[t];
    a[t] = b[t];
    b[t] = keep;
  }
}

int CompareKey(ViewInstance* v, unsigned char* const* other, int32_t key) {
  const ViewDescriptor& d = *v->desc;
  if (key < 0 || key >= d.keyCount) return d.keyCount <= 0 ? 0 : 1;
  const ViewKey& k = d.keys[key];
  for (int i = 0; i < k.segmentCount && i < kMaxViewKeySegments; ++i) {
    const int32_t f = k.fields[i];
    if (!FieldValid(d, f)) continue;
    const host::FieldEntry& e = FieldDef(d, f);
    const unsigned char* a = FieldData(v, f, v->images);
    const unsigned char* b = FieldData(v, f, other);
    int order = 0;
    if (typeCompare(ShapeOf(e), a, b, &order) != host::VIEW_OK)
      order = std::memcmp(a, b, e.wLength);
    if (order != 0) return order;
  }
  return 0;
}

// --- adapters -------------------------------------------------------------------------------

host::Status OpBlockGet(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genBlockGet(v, static_cast<int32_t>(r->lParam), static_cast<const int32_t*>(r->lpArg1),
                     static_cast<const uint16_t*>(r->lpArg2), r->lpArg3);
}

host::Status OpBlockPut(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genBlockPut(v, static_cast<int32_t>(r->lParam), static_cast<const int32_t*>(r->lpArg1),
                     static_cast<const uint16_t*>(r->lpArg2), r->lpArg3, (r->wParam & 0xFFFF) != 0);
}

}  // namespace tmpl
