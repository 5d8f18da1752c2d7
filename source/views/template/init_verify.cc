// Record initialisation and verification (init_verify.h). The lookup check
// VerifyLookup lives in verify_lookup.cc.
//
// Map: helpers; initialisation; field checks; verification; adapters.
#include "init_verify.h"

#include <cstdio>
#include <cstring>

#include "edit_mask.h"
#include "field_info.h"
#include "field_types.h"
#include "host/alloc.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/text.h"
#include "host/trace.h"
#include "hostmap.h"
#include "layer_ops.h"
#include "messages.h"
#include "notify.h"
#include "view_trace.h"

namespace tmpl {
namespace {

// --- helpers ----------------------------------------------------------------------

int16_t LoadI16(const unsigned char* p) {
  int16_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// Reads a list field's value as a number by its type and size; false for a
// type or size a list cannot describe.
bool ListNumber(const host::FieldEntry& f, const unsigned char* p, int32_t* out) {
  const uint16_t t = f.type;
  const uint16_t size = f.wLength;
  if (t == kTypeText || t == kTypeBytes) {
    if (size == 1) {
      *out = t == kTypeText ? static_cast<int32_t>(static_cast<signed char>(p[0]))
                            : static_cast<int32_t>(p[0]);
      return true;
    }
    if (size == 2) {
      const int16_t x = LoadI16(p);
      *out = t == kTypeText ? x : static_cast<int32_t>(static_cast<uint16_t>(x));
      return true;
    }
    if (size == 4) {
      std::memcpy(out, p, 4);
      return true;
    }
    return false;
  }
  if (t == kTypeInt32 && size == 4) {
    std::memcpy(out, p, 4);
    return true;
  }
  if ((t == kTypeInt16 || t == kTypeBool) && size == 2) {
    *out = LoadI16(p);
    return true;
  }
  if (t == kTypeInt64 && size == 8) {
    // A 64-bit value is a list value only within the list's 32-bit range.
    int64_t wide = 0;
    std::memcpy(&wide, p, 8);
    if (wide < INT32_MIN || wide > INT32_MAX) return false;
    *out = static_cast<int32_t>(wide);
    return true;
  }
  return false;
}

host::Status Merge(host::Status kept, host::Status fresh) { return host::mergeStatus(kept, fresh); }

// Runs a view hook, its status mapped for the current operation; a
// failure is traced (a tracing view) as `call` at the caller's `line`.
host::Status RunHook(ViewInstance* v, ViewHook hook, int line, const char* call) {
  if (hook == nullptr) return host::VIEW_OK;
  return TraceFailedCall(v, mapViewError(CurrentOp(v), hook(v)), line, call);
}

// A tracing view names each field whose checks refused its value.
void TraceInvalidField(const ViewInstance* v, const host::FieldEntry& e) {
  if (!ViewTraces(v)) return;
  char text[32];
  std::snprintf(text, sizeof text, "Invalid field %10.10s", e.name);
  host::traceDebug(text);
}

}  // namespace

// --- initialisation ----------------------------------------------------------------------

host::Status InitFieldList(ViewInstance* v, int32_t f) {
  if (host::isError(v->call.eValidation)) return v->call.eValidation;
  const ViewDescriptor& d = *v->desc;
  const EditRecord* p = FieldPresentation(v, f);
  if (p == nullptr || p->kind != 'L' || p->count == 0 || p->values == nullptr) return host::VIEW_OK;
  const int16_t first = p->values[0];
  const host::FieldEntry& e = FieldDef(d, f);
  unsigned char* at = FieldData(v, f, v->images);
  if (e.type == kTypeText || e.type == kTypeBytes) {
    if (e.wLength == 1) {
      at[0] = static_cast<unsigned char>(first & 0xFF);
    } else if (e.wLength == 2) {
      std::memcpy(at, &first, 2);
    } else if (e.wLength == 4) {
      const int32_t wide = first;
      std::memcpy(at, &wide, 4);
    }
  } else if (e.type == kTypeInt32 && e.wLength == 4) {
    const int32_t wide = first;
    std::memcpy(at, &wide, 4);
  } else if ((e.type == kTypeInt16 || e.type == kTypeBool) && e.wLength == 2) {
    std::memcpy(at, &first, 2);
  } else if (e.type == kTypeInt64 && e.wLength == 8 && BuildHasInt64(d)) {
    const int64_t wide = first;  // sign-extended
    std::memcpy(at, &wide, 8);
  }
  return host::VIEW_OK;
}

host::Status InitFields(ViewInstance* v) {
  const ViewDescriptor& d = *v->desc;
  // Leading header key fields (a detail view's share of its header's key)
  // keep their values; views other than details have none.
  const int32_t keep = LayerKeptFields(v);
  // A view without stored tables (a process view) keeps its request in its
  // one calculated table: it is cleared too, or a reused request would keep
  // the last client's codes and ranges and a put of the same code would
  // find nothing changed. Calculated tables beside stored ones are left
  // alone: the view's calculated-fields hook fills them.
  const int32_t cleared = d.storedTableCount > 0 ? d.storedTableCount : d.tableCount;
  for (int32_t t = 0; t < cleared; ++t) {
    const TableDef& table = d.tables[t];
    for (int32_t i = t == 0 ? keep : 0; i < table.spec->fieldCount; ++i) {
      const host::FieldEntry& e = table.fields[i];
      ClearField(v->images[t] + e.offset, e.type, e.wLength);
    }
  }
  for (int32_t f = 1; f <= d.fieldCount; ++f) {
    if (!FieldValid(d, f)) continue;
    host::Status s = InitFieldList(v, f);
    if (host::isError(s)) return s;
  }
  return host::VIEW_OK;
}

host::Status InitBodyGen(ViewInstance* v, int32_t flags) {
  const ViewDescriptor& d = *v->desc;
  // Step 1: of the open's two calls only one initialises.
  const int32_t skip = (d.flags & kViewLateInit) ? 0x10 : 0x20;
  if ((flags & 0x30) == skip) return host::VIEW_OK;

  host::Status kept = InitFields(v);
  if (host::isError(kept)) return kept;
  kept = Merge(kept, RunHook(v, d.hooks.initNonBlankFields, __LINE__,
                             "rvMapViewErrorToExtended((" TMPL_CURRENT_OP_TEXT
                             "),(InitNonBlankFields (lpv)))"));
  if (host::isError(kept)) return kept;
  kept = Merge(kept,
               RunHook(v, d.hooks.calcFields, __LINE__,
                       "rvMapViewErrorToExtended((" TMPL_CURRENT_OP_TEXT "),(CalcFields (lpv)))"));
  if (host::isError(kept)) return kept;
  kept = Merge(kept, NotifyFire(v, host::RECORD_INITIALIZED, CurrentOp(v), 0));
  if (host::isError(kept)) return kept;
  // The layer's step (a header view cancels its detail and hands it its
  // key).
  kept = Merge(kept, LayerAfterInit(v));
  if (host::isError(kept)) return kept;
  kept = Merge(kept, ClearChange(v));
  if (host::isError(kept)) return kept;
  v->fetchPositioned = false;
  v->firstFetch = true;
  v->locked = false;
  v->verified = false;
  v->located = false;
  return kept;
}

host::Status InitBody(ViewInstance* v) { return InitBodyGen(v, 1); }
host::Status genInit(ViewInstance* v) { return InitBody(v); }
host::Status genRecordClear(ViewInstance* v) { return InitBodyGen(v, 8); }

host::Status genRecordGenerate(ViewInstance* v, int32_t select) {
  static constexpr int32_t kFlags[4] = {10, 6, 11, 2};
  return InitBodyGen(v, kFlags[select & 3]);
}

// --- field checks ------------------------------------------------------------------------------

bool PutKeepsValue(const host::FieldEntry& f, const void* value) {
  switch (f.type) {
    case kTypeText: return std::memchr(value, '\0', f.wLength) == nullptr;
    case kTypeDecimal:
    case kTypeDate:
    case kTypeTime: return PackedCanonical(value, f.wLength);
    default: return true;
  }
}

bool ListHolds(const EditRecord& list, const host::FieldEntry& f, const void* value) {
  int32_t number = 0;
  if (list.values == nullptr || !ListNumber(f, static_cast<const unsigned char*>(value), &number))
    return false;
  for (uint16_t i = 0; i < list.count; ++i)
    if (list.values[i] == number) return true;
  return false;
}

host::Status LoadMaskText(host::SessionId s, const EditRecord& mask, char* text) {
  text[0] = '\0';
  if (mask.maskText == 0) return host::VIEW_OK;
  const host::Status r =
      host::textLoad(s, host::kAppQX, static_cast<int32_t>(mask.maskText), text, kMaskTextMax + 1);
  if (r != host::VIEW_OK) text[0] = '\0';
  return r;
}

bool MaskKeepsValues(const char* text) {
  for (const char* c = text; *c != '\0'; ++c)
    if (*c != ' ') return false;
  return true;
}

int VerifyList(ViewInstance* v, const EditRecord* list, int32_t field, const void* value) {
  if (v->noValidation) return 1;
  if (list != nullptr && ListHolds(*list, FieldDef(*v->desc, field), value)) return 1;
  ErrorNotInList(v, field, list);
  return 0;
}

int VerifyDate(ViewInstance* v, int32_t field, const void* value) {
  if (v->noValidation) return 1;
  const host::FieldEntry& e = FieldDef(*v->desc, field);
  if (e.type != kTypeDate && e.type != kTypeTime && e.type != kTypeDecimal) return 1;
  bool ok = PackedWellFormed(value, e.wLength);
  // A packed value can be well formed and still no day or time of day
  // (20241345, 25:99): dates and times are checked as such. 0 means none.
  if (ok && e.type != kTypeDecimal) {
    int64_t n = 0;
    ok = host::decToScaled64(value, e.wLength, &n) == 0 && n >= 0 && n <= 99999999 &&
         (e.type == kTypeDate ? host::dateValid(static_cast<int32_t>(n))
                              : host::timeValid(static_cast<int32_t>(n)));
  }
  if (ok) return 1;
  ErrorBadDate(v, field);
  return 0;
}

int VerifyCallback(ViewInstance* v, int32_t field, const void* value) {
  if (v->noValidation) return 1;
  FieldCheck check = v->desc->attrs[field].check;
  if (check == nullptr) return 1;
  const host::Status s = check(v, field, value);
  if (s == host::VIEW_OK) return 1;
  // A refusal of the value (1140 or 1024) lets the checks go on; any other
  // error ends the verification.
  if (s != host::VIEW_CHECK_FAILED && s != host::VIEW_VERIFY_FAILED && host::isError(s) &&
      !host::isError(v->call.eValidation))
    v->call.eValidation = s;
  return host::isError(s) ? 0 : 1;
}

int ApplyMask(ViewInstance* v, int32_t n, const EditRecord* mask, void* value, int32_t size) {
  if (mask == nullptr || mask->kind != 'M' || size <= 0) return 1;
  if (FieldDef(*v->desc, n).type != kTypeText) return 1;
  char text[kMaskTextMax + 1] = {};
  LoadMaskText(v->hpib, *mask, text);  // a text that does not load is no mask
  if (MaskKeepsValues(text)) return 1;
  auto* work = static_cast<unsigned char*>(host::memAlloc(static_cast<size_t>(size)));
  if (work == nullptr) {
    ErrorNoMemory(v, TextArg::Number(OpText(CurrentOp(v))));
    if (!host::isError(v->call.eValidation)) v->call.eValidation = host::VIEW_NO_MEMORY;
    return 0;
  }
  const int bits =
      EditMask(text, static_cast<const unsigned char*>(value), work, static_cast<size_t>(size));
  int fits = 1;
  if (bits & kMaskNoFit) fits = 0;
  else if (bits != 0) std::memcpy(value, work, static_cast<size_t>(size));
  host::memFree(work);
  return fits;
}

int IsBlank(const char* text, int32_t n) {
  if (text == nullptr || text[0] == '\0') return 1;
  const int32_t limit = n < 255 ? n : 255;
  for (int32_t i = 0; i < limit && text[i] != '\0'; ++i)
    if (text[i] != ' ') return 0;
  return 1;
}

// --- verification -----------------------------------------------------------------------------

void MarkRefused(ViewInstance* v, int32_t field) {
  if (FieldValid(*v->desc, field)) v->attribs[field] |= kAttrRefused;
}

host::Status xxxVerify(ViewInstance* v, int32_t all) {
  if (v->verified || v->noValidation) return host::VIEW_OK;
  const ViewDescriptor& d = *v->desc;
  for (int32_t f = 1; f <= d.fieldCount; ++f)
    if (FieldValid(d, f)) v->attribs[f] &= ~kAttrRefused;
  v->call.verifying = true;
  bool failed = false;
  host::Status kept = host::VIEW_OK;
  for (int32_t f = 1; f <= d.fieldCount; ++f) {
    v->call.eValidation = host::VIEW_OK;
    if (!FieldValid(d, f)) continue;
    const uint32_t word = v->attribs[f];
    if ((word & kAttrEnabled) == 0 || (all == 0 && (word & kAttrChanged) == 0)) continue;
    const FieldAttr& a = d.attrs[f];
    unsigned char* value = FieldData(v, f, v->images);
    const host::FieldEntry& e = FieldDef(d, f);
    const EditRecord* const p = FieldPresentation(v, f);
    bool refused = false;  // this field failed a check
    if (p != nullptr && p->kind == 'L' && a.check == nullptr) {
      if (!VerifyList(v, p, f, value)) refused = true;
    } else if (p != nullptr && p->kind == 'M') {
      if (!ApplyMask(v, f, p, value, e.wLength)) {
        if (!host::isError(v->call.eValidation)) ErrorBadMask(v, f);
        refused = true;
      }
    }
    if (!host::isError(v->call.eValidation) && (word & kAttrChanged) && !VerifyDate(v, f, value))
      refused = true;
    // A value its presentation or date check refused is not the field
    // check's to judge, as in a put: the refusal is the view's own words.
    if (!refused && !host::isError(v->call.eValidation) && !VerifyCallback(v, f, value))
      refused = true;
    if (refused) MarkRefused(v, f);
    if (refused || host::isError(v->call.eValidation)) TraceInvalidField(v, e);
    failed = failed || refused;
    if (host::isError(v->call.eValidation)) {
      v->call.verifying = false;
      return v->call.eValidation;
    }
  }
  if (d.hooks.verifyEtc != nullptr) {
    // Any answer but 0 fails the record; an error it gave is the answer.
    const host::Status s =
        RunHook(v, d.hooks.verifyEtc, __LINE__,
                "rvMapViewErrorToExtended((" TMPL_CURRENT_OP_TEXT "),(VerifyEtc (lpv)))");
    if (s != host::VIEW_OK) failed = true;
    if (host::isError(s)) kept = Merge(kept, s);
  }
  v->call.verifying = false;
  if (!failed) {
    v->verified = true;
    return kept;
  }
  if (host::isError(kept)) return kept;
  return host::VIEW_VERIFY_FAILED;
}

// --- adapters ------------------------------------------------------------------------------------

host::Status OpVerify(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return xxxVerify(v, 1);
}

host::Status OpInit(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genInit(v);
}

host::Status OpRecordClear(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genRecordClear(v);
}

host::Status OpRecordGenerate(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                              int32_t) {
  return genRecordGenerate(v, r->lField);
}

}  // namespace tmpl
