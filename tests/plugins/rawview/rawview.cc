// rawview: a view plug-in written directly against the plug-in boundary,
// for the runtime's tests. See rawview.h for its fields and test operations
// and CMakeLists.txt for the variants RAWVIEW_VARIANT selects.
#include "rawview.h"

#include <cstring>
#include <new>

#include "host/date.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/session.h"

namespace {

using host::RotoRequest;
using host::Status;

// This fixes the size of the subscriber list, so a fifth subscribe fails.
constexpr int kMaxSubscribers = 4;
constexpr uint32_t kViewId = host::viewIdFromText("QX9991");

// One registration pairs the callback with the context passed back to it; unsubscribing matches on
// this pair.
struct Subscriber {
  host::NotifyCallback callback;
  intptr_t context;
};

// This is the per-instance state that open creates and OP_CLOSE deletes; values[n - 1] holds view
// field n, and every field is a 32-bit value.
struct Raw {
  host::SessionId session = 0;
  intptr_t hostView = 0;
  int32_t values[rawview::kFieldCount] = {};
  Subscriber subs[kMaxSubscribers] = {};
  int subCount = 0;
};

// Calls every subscriber over a copy of the list, so that a subscriber may
// unsubscribe while it is called. The first error answered is the result.
Status fire(Raw* raw, int32_t reason, intptr_t info) {
  // n is read before any call, so a subscriber added during the round is not called in it, and one
  // removed during it is still called from the copy.
  Subscriber copy[kMaxSubscribers];
  const int n = raw->subCount;
  std::memcpy(copy, raw->subs, sizeof copy);
  Status result = 0;
  for (int i = 0; i < n; ++i) {
    Status s =
        copy[i].callback(copy[i].context, reason, kViewId, info, 0, raw->hostView, raw->hostView);
    result = host::mergeStatus(result, s);
  }
  return result;
}

// An lField of 0 subscribes; any other value unsubscribes the first entry with the same callback
// and context.
Status subscribe(Raw* raw, RotoRequest* r) {
  auto cb = reinterpret_cast<host::NotifyCallback>(r->lpArg1);
  auto ctx = reinterpret_cast<intptr_t>(r->lpArg2);
  if (!cb) return host::HOST_BAD_ARGUMENT;
  if (r->lField == 0) {
    // Duplicates are allowed, and each one takes a slot.
    if (raw->subCount == kMaxSubscribers) return host::VIEW_NO_MEMORY;
    raw->subs[raw->subCount++] = Subscriber{cb, ctx};
    return 0;
  }
  for (int i = 0; i < raw->subCount; ++i) {
    if (raw->subs[i].callback == cb && raw->subs[i].context == ctx) {
      // The last entry moves into the freed slot, so order is not kept; a pair that is not found
      // still answers 0.
      raw->subs[i] = raw->subs[--raw->subCount];
      return 0;
    }
  }
  return 0;
}

// Both open operations make an instance; only the instance open records the host view, the flags
// from lField and the open data.
Status open(RotoRequest* r, int32_t size) {
  if (size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  Raw* raw = new (std::nothrow) Raw;
  if (!raw) return host::VIEW_NO_MEMORY;
  raw->session = static_cast<host::SessionId>(r->lParam);
  if (r->op == host::OP_INSTANCE_OPEN) {
    raw->hostView = reinterpret_cast<intptr_t>(r->lpArg1);
    raw->values[rawview::kFieldHostView - 1] = static_cast<int32_t>(raw->hostView);
    raw->values[rawview::kFieldFlags - 1] = r->lField;
    // The open data is whatever follows the header: with 8 bytes after it only the first 4 are
    // kept, and with fewer than 4 the field stays 0.
    const int32_t length = size - host::kRotoHeaderSize;
    if (length >= 4)
      std::memcpy(&raw->values[rawview::kFieldOpenData - 1], host::rotoOpenData(r), 4);
  }
  // The instance pointer goes back in lpv, where serve finds it on every later request.
  r->lpv = raw;
  return 0;
}

// Fields are numbered 1 to kFieldCount; a buffer of 8 bytes still gets only 4.
Status get(Raw* raw, int32_t field, void* buffer, intptr_t size) {
  if (field < 1 || field > rawview::kFieldCount) return host::VIEW_BAD_FIELD;
  if (size < 4 || !buffer) return host::VIEW_BAD_SIZE;
  std::memcpy(buffer, &raw->values[field - 1], 4);
  return 0;
}

Status put(Raw* raw, int32_t field, const void* buffer, intptr_t size) {
  if (field < 1 || field > rawview::kFieldCount) return host::VIEW_BAD_FIELD;
  // Fields after the open-data field are read-only; this is checked before the size, so a bad size
  // on such a field answers VIEW_NOT_EDITABLE.
  if (field > rawview::kFieldOpenData) return host::VIEW_NOT_EDITABLE;
  if (size < 4 || !buffer) return host::VIEW_BAD_SIZE;
  int32_t v;
  std::memcpy(&v, buffer, 4);
  // Writing the same value again changes nothing and notifies nobody.
  if (v == raw->values[field - 1]) return 0;
  raw->values[field - 1] = v;
  return fire(raw, host::FIELD_VALUE, field);
}

// Multi-field get (29) or put (30): entries in order, stopping at an error.
Status block(Raw* raw, RotoRequest* r) {
  // There are lParam entries, with field numbers and sizes in parallel arrays and the values
  // packed one after another in data, so with sizes 4 and 4 the second value is at offset 4.
  const auto* fields = static_cast<const int32_t*>(r->lpArg1);
  const auto* sizes = static_cast<const uint16_t*>(r->lpArg2);
  auto* data = static_cast<unsigned char*>(r->lpArg3);
  Status result = 0;
  size_t at = 0;
  // A warning is merged and the loop goes on; the first error ends it.
  for (intptr_t i = 0; i < r->lParam && !host::isError(result); ++i) {
    Status s = r->op == host::OP_BLOCK_GET ? get(raw, fields[i], data + at, sizes[i])
                                           : put(raw, fields[i], data + at, sizes[i]);
    result = host::mergeStatus(result, s);
    at += sizes[i];
  }
  return result;
}

Status testOp(Raw* raw, RotoRequest* r) {
  // For the target operations lpArg1 is a composite handle; kOpNesting instead uses it as an int32
  // output.
  const auto* target = static_cast<const host::CompositeHandle*>(r->lpArg1);
  switch (r->op) {
    case rawview::kOpCloseTarget: return host::viewClose(target->rvh, target->view);
    case rawview::kOpGetTarget:
      return host::viewGet(target->rvh, target->view, r->lField, r->lpArg2, 4);
    case rawview::kOpUnbalance: host::sessionNesting(raw->session, 3); return 0;
    case rawview::kOpNesting:
      *static_cast<int32_t*>(r->lpArg1) = host::sessionNesting(raw->session, 0);
      return 0;
    default: return host::VIEW_NOT_SUPPORTED;
  }
}

}  // namespace

KLV_EXPORT int16_t identifyEntry(RotoRequest* r, int32_t size) {
  if (!r || size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  // lParam carries the caller's text buffer and lField its size.
  char* text = reinterpret_cast<char*>(r->lParam);
  switch (r->op) {
    case host::ID_BUILD:
      // Variants 1 and 2 make the build query fail, each with its own status.
      if (RAWVIEW_VARIANT == 1) return host::VIEW_NOT_SUPPORTED;
      if (RAWVIEW_VARIANT == 2) return host::VIEW_REFUSED;
      if (r->lField < 3 || !text) return host::VIEW_BAD_SIZE;
      // Three characters are written with no terminator; the build date is packed only when lpArg1
      // is given.
      std::memcpy(text, "63A", 3);
      if (r->lpArg1) host::datePack(r->lpArg1, 20140815);
      return 0;
    case host::ID_LEVEL:
      if (r->lField < 3 || !text) return host::VIEW_BAD_SIZE;
      std::memcpy(text, "56A", 3);
      return 0;
    case host::ID_DESCRIPTION: {
      static const char kText[] = "Raw test view";
      if (r->lField < 1 || !text) return host::VIEW_BAD_SIZE;
      size_t n = std::strlen(kText);
      // The text is truncated to leave room for the terminator: with lField 5 it becomes "Raw "
      // and a NUL.
      if (n >= static_cast<size_t>(r->lField)) n = static_cast<size_t>(r->lField) - 1;
      std::memcpy(text, kText, n);
      text[n] = '\0';
      return 0;
    }
    default: return host::VIEW_NOT_SUPPORTED;
  }
}

namespace {

// The operation dispatch; exported as rotoEntry except in the variant that
// must lack it.
[[maybe_unused]] int16_t serve(RotoRequest* r, int32_t size) {
  if (!r || size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  // These operations need no instance and are answered before lpv is read.
  switch (r->op) {
    case host::OP_OPEN:
    case host::OP_INSTANCE_OPEN: return open(r, size);
    case host::OP_COMPOSITES:
      if (r->lpArg2) *static_cast<uint16_t*>(r->lpArg2) = 0;
      return 0;
    case host::OP_SECURITY:
      // Every bit of the rights mask is set.
      if (r->lpArg1) *static_cast<uint32_t*>(r->lpArg1) = 0xFFFFFFFFu;
      return 0;
    default: break;
  }
  auto* raw = static_cast<Raw*>(r->lpv);
  if (!raw) return host::VIEW_NOT_SUPPORTED;
  switch (r->op) {
    case host::OP_CLOSE:
      // Subscribers hear of the close while the instance still exists; their status is ignored and
      // the close answers 0.
      fire(raw, host::INSTANCE_CLOSING, 0);
      delete raw;
      return 0;
    case host::OP_COMPOSE: {
      // The compose-count field takes lParam as passed.
      raw->values[rawview::kFieldComposeCount - 1] = static_cast<int32_t>(r->lParam);
      return 0;
    }
    case host::OP_FIELD_COUNT: *static_cast<uint16_t*>(r->lpArg1) = rawview::kFieldCount; return 0;
    case host::OP_GET: return get(raw, r->lField, r->lpArg1, r->lParam);
    case host::OP_PUT: return put(raw, r->lField, r->lpArg1, r->lParam);
    case host::OP_BLOCK_GET:
    case host::OP_BLOCK_PUT:
      // Variant 1 has no multi-field get or put.
      if (RAWVIEW_VARIANT == 1) return host::VIEW_NOT_SUPPORTED;
      return block(raw, r);
    case host::OP_PROCESS: return fire(raw, host::RECORD_WRITTEN, 0);
    case host::OP_INSTANCE_NOTIFY: return subscribe(raw, r);
    // Every other operation goes to testOp, which answers VIEW_NOT_SUPPORTED for any it does not
    // know.
    default: return testOp(raw, r);
  }
}

}  // namespace

#if RAWVIEW_VARIANT != 3
// Variant 3 builds without this export, which is why serve is marked maybe_unused.
KLV_EXPORT int16_t rotoEntry(RotoRequest* r, int32_t size) { return serve(r, size); }
#endif
