// Operation dispatch of rotoEntry (dispatch.h).
//
// Map: the handlers answered here; the operation table and its check; the
// per-call context; snapshot and notifiers; rotoEntry.
#include "dispatch.h"

#include <cstring>

#include "composites.h"
#include "field_access.h"
#include "field_info.h"
#include "host/session.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "notify.h"
#include "open.h"
#include "records.h"
#include "revisions.h"
#include "rights.h"
#include "table_create.h"
#include "table_layer.h"
#include "variants.h"
#include "view_browse.h"

namespace tmpl {
namespace {

// --- handlers answered here, and adapters from the request record ---------------

// Operations 4 and 22: a 16-bit count into lpArg1.
host::Status WriteCount(int32_t count, void* out) {
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  const auto word = static_cast<uint16_t>(count);
  std::memcpy(out, &word, sizeof word);
  return host::VIEW_OK;
}

host::Status OpFieldCount(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  return WriteCount(FieldCount(d), r->lpArg1);
}

host::Status OpKeyCount(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  return WriteCount(KeyCount(d), r->lpArg1);
}

host::Status OpReserved10004(const ViewDescriptor&, ViewInstance*, host::RotoRequest*, int32_t) {
  return host::VIEW_OK;
}

host::Status OpReserved10102(const ViewDescriptor&, ViewInstance*, host::RotoRequest*, int32_t) {
  return host::VIEW_NOT_SUPPORTED;
}

host::Status OpOpen(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  return genOpen(d, r);
}

host::Status OpInstanceOpen(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r,
                            int32_t size) {
  return genInstanceOpenOp(d, r, size);
}

host::Status OpClose(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genClose(v);
}

host::Status OpGet(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genGet(v, r->lField, r->lpArg1, static_cast<int32_t>(r->lParam));
}

host::Status OpPut(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genPut(v, r->lField, r->lpArg1, static_cast<int32_t>(r->lParam),
                (r->wParam & 0xFFFF) != 0);
}

host::Status OpInstanceNotify(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                              int32_t) {
  return genInstanceNotify(v, reinterpret_cast<host::NotifyCallback>(r->lpArg1),
                           reinterpret_cast<intptr_t>(r->lpArg2), r->lField);
}

host::Status OpHandles(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genHandles(v, static_cast<int32_t>(r->lParam), static_cast<uint16_t*>(r->lpArg1));
}

// --- the operation table -----------------------------------------------------------

using C = OpClass;
constexpr bool kInst = true;   // needs the instance
constexpr bool kFree = false;  // answered without one
constexpr bool kReq = true;    // every build has it
constexpr bool kOpt = false;

// One slot per operation. Operations 0..35 sit at the index of their code;
// the negative codes follow. A nullptr handler is a handler not built yet.
constexpr OpSlot kOps[] = {
    {host::OP_OPEN, C::kNoInstance, kFree, kReq, OpOpen, "Open"},                     // 0
    {host::OP_CLOSE, C::kClose, kInst, kReq, OpClose, "Close"},                       // 1
    {host::OP_COMPOSITES, C::kNoInstance, kFree, kOpt, OpComposites, "Composites"},   // 2
    {host::OP_COMPOSE, C::kPlain, kInst, kOpt, OpCompose, "Compose"},                 // 3
    {host::OP_FIELD_COUNT, C::kPlain, kFree, kReq, OpFieldCount, "FieldCount"},       // 4
    {host::OP_FIELD, C::kPlain, kInst, kOpt, OpField, "Field"},                       // 5
    {host::OP_ATTRIBS, C::kPlain, kInst, kOpt, OpAttribs, "Attribs"},                 // 6
    {host::OP_TYPE, C::kPlain, kInst, kOpt, OpType, "Type"},                          // 7
    {host::OP_GET, C::kPlain, kInst, kReq, OpGet, "Get"},                             // 8
    {host::OP_PUT, C::kValue, kInst, kReq, OpPut, "Put"},                             // 9
    {host::OP_VERIFY, C::kPlain, kInst, kOpt, OpVerify, "Verify"},                    // 10
    {host::OP_EXISTS, C::kPlain, kInst, kOpt, OpExists, "Exists"},                    // 11
    {host::OP_DIRTY, C::kPlain, kInst, kOpt, nullptr, "Dirty"},                       // 12
    {host::OP_INIT, C::kAttrib, kInst, kOpt, OpInit, "Init"},                         // 13
    {host::OP_READ, C::kAttrib, kInst, kOpt, OpRead, "Read"},                         // 14
    {host::OP_INSERT, C::kValue, kInst, kOpt, OpInsert, "Insert"},                    // 15
    {host::OP_UPDATE, C::kValue, kInst, kOpt, OpUpdate, "Update"},                    // 16
    {host::OP_DELETE, C::kPlain, kInst, kOpt, OpDelete, "Delete"},                    // 17
    {host::OP_BROWSE, C::kPlain, kInst, kOpt, OpBrowse, "Browse"},                    // 18
    {host::OP_FETCH, C::kAttrib, kInst, kOpt, OpFetch, "Fetch"},                      // 19
    {host::OP_SECURITY, C::kNoInstance, kFree, kOpt, OpSecurity, "Security"},         // 20
    {host::OP_ORDER, C::kAttrib, kInst, kOpt, OpOrder, "Order"},                      // 21
    {host::OP_KEY_COUNT, C::kPlain, kFree, kReq, OpKeyCount, "KeyCount"},             // 22
    {host::OP_KEY, C::kPlain, kInst, kOpt, OpKey, "Key"},                             // 23
    {host::OP_NAME, C::kPlain, kInst, kOpt, OpName, "Name"},                          // 24
    {host::OP_POST, C::kPlain, kInst, kOpt, OpPost, "Post"},                          // 25
    {host::OP_CANCEL, C::kAttrib, kInst, kOpt, OpCancel, "Cancel"},                   // 26
    {host::OP_PRESENTATION, C::kPlain, kInst, kOpt, OpPresentation, "Presentation"},  // 27
    {host::OP_CREATE, C::kNoInstance, kFree, kOpt, OpCreate, "Create"},               // 28
    {host::OP_BLOCK_GET, C::kPlain, kInst, kOpt, OpBlockGet, "BlockGet"},             // 29
    {host::OP_BLOCK_PUT, C::kValue, kInst, kOpt, OpBlockPut, "BlockPut"},             // 30
    {host::OP_PROCESS, C::kValue, kInst, kOpt, OpProcess, "Process"},                 // 31
    {host::OP_DROP, C::kNoInstance, kFree, kOpt, OpDrop, "Drop"},                     // 32
    {host::OP_FETCH_LOCK, C::kAttrib, kInst, kOpt, OpFetchLock, "FetchLock"},         // 33
    {host::OP_READ_LOCK, C::kAttrib, kInst, kOpt, OpReadLock, "ReadLock"},            // 34
    {host::OP_UNLOCK, C::kPlain, kInst, kOpt, OpUnlock, "Unlock"},                    // 35
    {host::OP_INSTANCE_OPEN, C::kNoInstance, kFree, kReq, OpInstanceOpen, "InstanceOpen"},
    {host::OP_INSTANCE_NOTIFY, C::kPlain, kInst, kReq, OpInstanceNotify, "InstanceNotify"},
    {host::OP_INSTANCE_SECURITY, C::kPlain, kInst, kOpt, OpInstanceSecurity, "InstanceSecurity"},
    {host::OP_INSTANCE_INFO, C::kPlain, kInst, kOpt, OpInstanceInfo, "InstanceInfo"},
    {host::OP_RESERVED_10004, C::kAttrib, kFree, kReq, OpReserved10004, "Reserved10004"},
    {host::OP_FILTER_DELETE, C::kPlain, kInst, kOpt, OpFilterDelete, "FilterDelete"},
    {host::OP_FILTER_FETCH, C::kAttrib, kInst, kOpt, OpFilterFetch, "FilterFetch"},
    {host::OP_FILTER_SELECT, C::kAttrib, kInst, kOpt, OpFilterSelect, "FilterSelect"},
    {host::OP_FILTER_COUNT, C::kPlain, kInst, kOpt, OpFilterCount, "FilterCount"},
    {host::OP_REVISION_CANCEL, C::kAttrib, kInst, kOpt, OpRevisionCancel, "RevisionCancel"},
    {host::OP_REVISION_POST, C::kPlain, kInst, kOpt, OpRevisionPost, "RevisionPost"},
    {host::OP_RESERVED_10102, C::kPlain, kFree, kReq, OpReserved10102, "Reserved10102"},
    {host::OP_REVISION_UNPOSTED, C::kPlain, kInst, kOpt, OpRevisionUnposted, "RevisionUnposted"},
    {host::OP_REVISION_REKEY, C::kPlain, kInst, kOpt, OpRevisionRekey, "RevisionRekey"},
    {host::OP_HANDLES, C::kPlain, kInst, kReq, OpHandles, "Handles"},
    {host::OP_DELETE_ALL, C::kPlain, kInst, kOpt, OpDeleteAll, "DeleteAll"},
    {host::OP_RECORD_CLEAR, C::kAttrib, kInst, kOpt, OpRecordClear, "RecordClear"},
    {host::OP_RECORD_GENERATE, C::kAttrib, kInst, kOpt, OpRecordGenerate, "RecordGenerate"},
    {host::OP_FIELD_NAME, C::kPlain, kInst, kOpt, OpFieldName, "FieldName"},
    {host::OP_FIELD_EXISTS, C::kPlain, kInst, kOpt, OpFieldExists, "FieldExists"},
};
constexpr size_t kOpCount = sizeof kOps / sizeof kOps[0];
constexpr size_t kDirectOps = host::OP_UNLOCK + 1;

// The table's promises, checked once, at compile time: codes 0..35 at
// their own index, the rest negative and unique, every required slot has a
// handler, and no-instance operations never claim to need one.
constexpr bool OpTableSound() {
  for (size_t i = 0; i < kOpCount; ++i) {
    const OpSlot& s = kOps[i];
    if (i < kDirectOps && s.op != static_cast<int32_t>(i)) return false;
    if (i >= kDirectOps && s.op >= 0) return false;
    for (size_t j = i + 1; j < kOpCount; ++j)
      if (kOps[j].op == s.op) return false;
    if (s.required && s.handler == nullptr) return false;
    if (s.cls == C::kNoInstance && s.needsInstance) return false;
  }
  return true;
}
static_assert(OpTableSound(), "operation table: codes, order or required handlers");
static_assert(kOpCount == 56, "every operation code has exactly one slot");

// --- snapshot and notifiers ----------------------------------------------------------

// Step 3: the copies the change notifiers compare against.
void TakeSnapshot(ViewInstance* v, OpClass cls) {
  const ViewDescriptor& d = *v->desc;
  if (cls == C::kValue) {
    for (int32_t t = 0; t < d.tableCount; ++t)
      std::memcpy(v->snapshotImages[t], v->images[t], v->imageLength[t]);
  }
  const size_t words = static_cast<size_t>(d.fieldCount) + 1;
  std::memcpy(v->attribSnapshot, v->attribs, words * sizeof(uint32_t));
  std::memset(v->presentation, 0, words * sizeof(uint32_t));
  v->anyPresentation = 0;
}

// Step 5: the notifiers of the class, each merged into `status`.
host::Status RunNotifiers(ViewInstance* v, OpClass cls, host::Status status) {
  if (cls == C::kValue) status = host::mergeStatus(status, NotifyValues(v));
  status = host::mergeStatus(status, NotifyAttribs(v));
  status = host::mergeStatus(status, NotifyPresentation(v));
  return status;
}

// An unknown operation code: message 32710 for a live instance, then 103.
host::Status BadOperation(ViewInstance* v, int32_t op) {
  if (v != nullptr) ErrorOperation(v, op);
  return host::VIEW_NOT_SUPPORTED;
}

// The handler of `op` for view `d` in one order on every path: the
// layer's override (asked for unknown codes too: a layer may forward
// them), then the build variant's (variants.h), then the common handler
// of the slot. nullptr: nobody serves it (unknown, or not built).
OpHandler Choose(const ViewDescriptor& d, const LayerOps& layer, const OpSlot* slot, int32_t op) {
  if (layer.handler != nullptr)
    if (const OpHandler h = layer.handler(d, op)) return h;
  if (slot == nullptr) return nullptr;
  if (const OpHandler h = VariantHandler(d, op)) return h;
  return slot->handler;
}

bool LiveInstance(const ViewDescriptor& d, const ViewInstance* v) {
  return v->magic == kInstanceMagic && v->desc == &d;
}

// Restores the saved context when the call ends, also on an exception
// thrown through the handler.
class CallScope {
 public:
  CallScope(ViewInstance* v, host::RotoRequest* r, int32_t size) : v_(v) {
    SaveCall(v, r, size, &saved_);
  }
  ~CallScope() {
    if (v_ != nullptr) RestoreCall(v_, &saved_);
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
  const CallContext& saved() const { return saved_; }
  void forget() { v_ = nullptr; }  // the instance is gone (Close)

 private:
  ViewInstance* v_;
  CallContext saved_;
};

host::Status Dispatch(const ViewDescriptor& d, host::RotoRequest* r, int32_t size) {
  const int32_t op = r->op;
  const OpSlot* slot = FindOp(op);
  auto* v = static_cast<ViewInstance*>(r->lpv);

  if (slot != nullptr && slot->cls == C::kNoInstance) {
    const OpHandler h = Choose(d, LayerOpsFor(d.layer), slot, op);
    return mapFinal(op, h ? h(d, nullptr, r, size) : host::VIEW_NOT_SUPPORTED);
  }

  // Without an instance: the operations answered without one take the
  // same handler as with one (the layer's record first), so an operation
  // answers the same on both paths; a handler that needs its instance
  // refuses then (HOST_BAD_HANDLE) as the instance operations do.
  if (v == nullptr) {
    if (slot == nullptr) return mapFinal(op, host::VIEW_NOT_SUPPORTED);
    if (slot->needsInstance) return mapFinal(op, host::HOST_BAD_HANDLE);
    const OpHandler h = Choose(d, LayerOpsFor(d.layer), slot, op);
    return mapFinal(op, h ? h(d, nullptr, r, size) : host::VIEW_NOT_SUPPORTED);
  }
  if (!LiveInstance(d, v)) return mapFinal(op, host::HOST_BAD_HANDLE);
  if (slot != nullptr && slot->cls == C::kClose && v->call.inCall != 0)
    return mapFinal(op, host::HOST_IN_CALL);

  CallScope scope(v, r, size);
  const OpClass cls = slot != nullptr ? slot->cls : C::kPlain;
  const bool notify =
      scope.saved().inCall == 0 && (cls == C::kValue || cls == C::kAttrib) && HasSubscribers(v);
  if (notify) TakeSnapshot(v, cls);

  host::Status s;
  if (const OpHandler h = Choose(d, LayerOf(v), slot, op)) s = h(d, v, r, size);
  else if (slot == nullptr) s = BadOperation(v, op);
  else s = host::VIEW_NOT_SUPPORTED;

  if (cls == C::kClose) {
    scope.forget();
    return mapFinal(op, s);
  }
  if (notify) s = RunNotifiers(v, cls, s);
  return mapFinal(op, s);
}

}  // namespace

const OpSlot* OpTable(size_t* count) {
  *count = kOpCount;
  return kOps;
}

const OpSlot* FindOp(int32_t op) {
  if (op >= 0 && static_cast<size_t>(op) < kDirectOps) return &kOps[op];
  for (size_t i = kDirectOps; i < kOpCount; ++i)
    if (kOps[i].op == op) return &kOps[i];
  return nullptr;
}

void SaveCall(ViewInstance* v, host::RotoRequest* r, int32_t size, CallContext* saved) {
  *saved = v->call;
  saved->nesting = (v->desc->flags & kViewSaveNesting) ? host::sessionNesting(v->hpib, 0) : 0;
  v->call.valueChanged = false;
  v->call.requestSize = size;
  v->call.eValidation = host::VIEW_OK;
  v->call.rotoView = r;
  v->call.inCall = true;
}

void RestoreCall(ViewInstance* v, const CallContext* saved) {
  v->call = *saved;
  if (v->desc->flags & kViewSaveNesting) {
    const int32_t now = host::sessionNesting(v->hpib, 0);
    host::sessionNesting(v->hpib, saved->nesting - now);
  }
}

int16_t templateRoto(const ViewDescriptor& d, host::RotoRequest* r, int32_t size) noexcept {
  if (r == nullptr || size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  try {
    return Dispatch(d, r, size);
  } catch (...) {
    // Nothing the template calls is meant to throw; should a host call run
    // out of memory inside the standard library, the caller gets a status.
    return host::VIEW_NO_MEMORY;
  }
}

}  // namespace tmpl
