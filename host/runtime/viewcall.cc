// One call per view operation, the multi-field get and put, and the
// forward of a whole request. See host/runtime.h.
//
// Each call fills one request record and hands it to instanceCall (or
// moduleCall for the operations that need no instance), which checks the
// handles. Statuses come back as the plug-in answered them; the caller maps
// them (host/statusmap.h).
#include <cstring>
#include <memory>
#include <new>

#include "host/runtime.h"
#include "run_request.h"

namespace host {
namespace {

// The request's argument slots are non-const void*, so const inputs such as put data and filter
// texts lose their const here.
void* ptr(const void* p) { return const_cast<void*>(p); }

// The largest work copy of a multi-field get kept on the stack.
constexpr size_t kBlockLocalBytes = 2048;

// A request for `op` on an instance, with the usual argument slots.
Status onInstance(RvHandle rvh, ViewHandle view, int32_t op, int32_t lField = 0,
                  intptr_t lParam = 0, uint32_t wParam = 0, void* a1 = nullptr, void* a2 = nullptr,
                  void* a3 = nullptr, void* a4 = nullptr) {
  // Zero-initialised so unused slots and lpv go out as 0. Only the fixed header size is passed, so
  // no open data follows.
  RotoRequest r{};
  r.op = op;
  r.lField = lField;
  r.lParam = lParam;
  r.wParam = wParam;
  r.lpArg1 = a1;
  r.lpArg2 = a2;
  r.lpArg3 = a3;
  r.lpArg4 = a4;
  return instanceCall(rvh, view, &r, kRotoHeaderSize);
}

// A request for `op` that needs no instance: session in lParam, link in
// wParam.
Status onModule(RvHandle rvh, int32_t op, SessionId s, uint32_t wParam, void* a1 = nullptr,
                void* a2 = nullptr) {
  // Goes to moduleCall, so no view handle is checked and lpv stays null.
  RotoRequest r{};
  r.op = op;
  r.lParam = static_cast<intptr_t>(s);
  r.wParam = wParam;
  r.lpArg1 = a1;
  r.lpArg2 = a2;
  return moduleCall(rvh, &r, kRotoHeaderSize);
}

// Checks the lists of a multi-field call and sums the sizes into *total.
Status checkBlock(int32_t count, const int32_t* fields, const uint16_t* sizes, const void* data,
                  size_t* total) {
  *total = 0;
  // A zero count needs no lists; a positive one needs both. Example: sizes {4,4,4} give *total 12,
  // and only a nonzero total requires data.
  if (count < 0) return HOST_BAD_ARGUMENT;
  if (count > 0 && (!fields || !sizes)) return HOST_BAD_ARGUMENT;
  for (int32_t i = 0; i < count; ++i) *total += sizes[i];
  if (*total > 0 && !data) return HOST_BAD_ARGUMENT;
  return 0;
}

}  // namespace

// The composites buffer and answer go in lpArg1 and lpArg2.
Status viewComposites(RvHandle rvh, SessionId s, char* buffer, uint16_t* answer) {
  return onModule(rvh, OP_COMPOSITES, s, 0, buffer, answer);
}
Status viewFieldCount(RvHandle rvh, ViewHandle view, uint16_t* count) {
  return onInstance(rvh, view, OP_FIELD_COUNT, 0, 0, 0, count);
}
// The position goes in lParam and the field number comes back through lpArg2, unlike the
// field-addressed calls that use lField.
Status viewField(RvHandle rvh, ViewHandle view, int32_t index, char name[10], int32_t* number) {
  return onInstance(rvh, view, OP_FIELD, 0, index, 0, name, number);
}
Status viewAttribs(RvHandle rvh, ViewHandle view, int32_t field, uint32_t* word) {
  return onInstance(rvh, view, OP_ATTRIBS, field, 0, 0, word);
}
Status viewType(RvHandle rvh, ViewHandle view, int32_t field, uint16_t type[4]) {
  return onInstance(rvh, view, OP_TYPE, field, 0, 0, type);
}
// Field in lField, byte size in lParam, buffer in lpArg1.
Status viewGet(RvHandle rvh, ViewHandle view, int32_t field, void* buffer, int32_t size) {
  return onInstance(rvh, view, OP_GET, field, size, 0, buffer);
}
// verify becomes 1 or 0 in wParam. With it set, the put can answer a refusal, which
// FindRefusedField relies on.
Status viewPut(RvHandle rvh, ViewHandle view, int32_t field, const void* buffer, int32_t size,
               bool verify) {
  return onInstance(rvh, view, OP_PUT, field, size, verify ? 1 : 0, ptr(buffer));
}
// Always sends wParam 1.
Status viewVerify(RvHandle rvh, ViewHandle view) {
  return onInstance(rvh, view, OP_VERIFY, 0, 0, 1);
}
Status viewExists(RvHandle rvh, ViewHandle view, int32_t* exists) {
  return onInstance(rvh, view, OP_EXISTS, 0, 0, 0, exists);
}
Status viewDirty(RvHandle rvh, ViewHandle view, int32_t* dirty) {
  return onInstance(rvh, view, OP_DIRTY, 0, 0, 0, dirty);
}
Status viewInit(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_INIT); }
Status viewRead(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_READ); }
Status viewInsert(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_INSERT); }
Status viewUpdate(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_UPDATE); }
Status viewDelete(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_DELETE); }
// The filter text goes in lpArg1 and the direction in wParam, 1 for ascending.
Status viewBrowse(RvHandle rvh, ViewHandle view, const char* filter, bool ascending) {
  return onInstance(rvh, view, OP_BROWSE, 0, 0, ascending ? 1 : 0, ptr(filter));
}
Status viewFetch(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_FETCH); }
Status viewSecurity(RvHandle rvh, SessionId s, LinkNo link, uint32_t* rights) {
  return onModule(rvh, OP_SECURITY, s, link, rights);
}
// The key number goes in lParam, as in viewKey.
Status viewOrder(RvHandle rvh, ViewHandle view, int32_t key) {
  return onInstance(rvh, view, OP_ORDER, 0, key);
}
Status viewKeyCount(RvHandle rvh, ViewHandle view, uint16_t* count) {
  return onInstance(rvh, view, OP_KEY_COUNT, 0, 0, 0, count);
}
Status viewKey(RvHandle rvh, ViewHandle view, int32_t key, char name[32], uint16_t* segments,
               int32_t* fields) {
  return onInstance(rvh, view, OP_KEY, 0, key, 0, name, segments, fields);
}
Status viewName(RvHandle rvh, ViewHandle view, int32_t field, char* name, char* description) {
  return onInstance(rvh, view, OP_NAME, field, 0, 0, name, description);
}
Status viewPost(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_POST); }
Status viewCancel(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_CANCEL); }
Status viewCreate(RvHandle rvh, SessionId s, LinkNo link) {
  return onModule(rvh, OP_CREATE, s, link);
}
Status viewProcess(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_PROCESS); }
Status viewDrop(RvHandle rvh, SessionId s, LinkNo link) { return onModule(rvh, OP_DROP, s, link); }
Status viewFetchLock(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_FETCH_LOCK); }
Status viewReadLock(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_READ_LOCK); }
Status viewUnlock(RvHandle rvh, ViewHandle view) { return onInstance(rvh, view, OP_UNLOCK); }
// Flags go in lField. The callback and the integer context are cast into the two pointer slots.
Status viewInstanceNotify(RvHandle rvh, ViewHandle view, NotifyCallback callback, intptr_t context,
                          int32_t flags) {
  return onInstance(rvh, view, OP_INSTANCE_NOTIFY, flags, 0, 0, reinterpret_cast<void*>(callback),
                    reinterpret_cast<void*>(context));
}
Status viewInstanceSecurity(RvHandle rvh, ViewHandle view, uint32_t* rights) {
  return onInstance(rvh, view, OP_INSTANCE_SECURITY, 0, 0, 0, rights);
}
Status viewInstanceInfo(RvHandle rvh, ViewHandle view, int32_t flags, int32_t* words,
                        int32_t* count) {
  return onInstance(rvh, view, OP_INSTANCE_INFO, flags, 0, 0, words, count);
}
Status viewFilterDelete(RvHandle rvh, ViewHandle view, const char* filter, int32_t flags) {
  return onInstance(rvh, view, OP_FILTER_DELETE, flags, 0, 0, ptr(filter));
}
Status viewDeleteAll(RvHandle rvh, ViewHandle view) {
  return onInstance(rvh, view, OP_DELETE_ALL, 0);
}
Status viewFilterFetch(RvHandle rvh, ViewHandle view, int32_t flags) {
  return onInstance(rvh, view, OP_FILTER_FETCH, flags);
}
// Flags in lField, key in lParam, filter text in lpArg1.
Status viewFilterSelect(RvHandle rvh, ViewHandle view, int32_t key, const char* filter,
                        int32_t flags) {
  return onInstance(rvh, view, OP_FILTER_SELECT, flags, key, 0, ptr(filter));
}
Status viewFilterCount(RvHandle rvh, ViewHandle view, const char* filter, int32_t flags,
                       int32_t* count) {
  return onInstance(rvh, view, OP_FILTER_COUNT, flags, 0, 0, ptr(filter), count);
}
Status viewRecordClear(RvHandle rvh, ViewHandle view) {
  return onInstance(rvh, view, OP_RECORD_CLEAR);
}
Status viewRecordGenerate(RvHandle rvh, ViewHandle view, int32_t flags) {
  return onInstance(rvh, view, OP_RECORD_GENERATE, flags);
}

// A check error or a zero count returns before any call, leaving data untouched.
Status viewBlockGet(RvHandle rvh, ViewHandle view, int32_t count, const int32_t* fields,
                    const uint16_t* sizes, void* data) {
  size_t total = 0;
  Status status = checkBlock(count, fields, sizes, data, &total);
  if (status != 0 || count == 0) return status;
  // The plug-in writes into a work copy; the caller's area changes only
  // when the answer is no error. The copy of a record's few fields (a get
  // per fetch) is on the stack: no allocation per call.
  unsigned char local[kBlockLocalBytes];
  std::unique_ptr<unsigned char[]> heap;
  unsigned char* work = local;
  if (total > sizeof local) {
    heap.reset(new (std::nothrow) unsigned char[total]);
    if (!heap) return VIEW_NO_MEMORY;
    work = heap.get();
  }
  // The work copy starts as the caller's bytes, so a field the plug-in leaves unwritten comes back
  // unchanged on success.
  std::memcpy(work, data, total);
  status = onInstance(rvh, view, OP_BLOCK_GET, 0, count, 0, ptr(fields), ptr(sizes), work);
  // VIEW_NOT_SUPPORTED means no multi-field op, so each field is got into its own slice of the
  // work copy, laid end to end by size: with sizes {4,4} the second lands at byte 4. The loop
  // stops after the first error, with statuses combined by mergeStatus.
  if (status == VIEW_NOT_SUPPORTED) {
    status = 0;
    size_t at = 0;
    for (int32_t i = 0; i < count && !isError(status); ++i) {
      Status one = onInstance(rvh, view, OP_GET, fields[i], sizes[i], 0, work + at);
      status = mergeStatus(status, one);
      at += sizes[i];
    }
  }
  // On error nothing is copied back, not even fields already got, as the test with fields {1, 99}
  // checks.
  if (!isError(status)) std::memcpy(data, work, total);
  return status;
}

// Unlike the get, there is no work copy: the plug-in reads the caller's data directly.
Status viewBlockPut(RvHandle rvh, ViewHandle view, int32_t count, const int32_t* fields,
                    const uint16_t* sizes, const void* data, bool verify) {
  size_t total = 0;
  Status status = checkBlock(count, fields, sizes, data, &total);
  if (status != 0 || count == 0) return status;
  const uint32_t v = verify ? 1 : 0;
  status = onInstance(rvh, view, OP_BLOCK_PUT, 0, count, v, ptr(fields), ptr(sizes), ptr(data));
  // Any answer but VIEW_NOT_SUPPORTED, error or not, is final.
  if (status != VIEW_NOT_SUPPORTED) return status;
  status = 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t at = 0;
  // The field-by-field fallback stops at the first error. Fields put before it stay put, so the
  // record may be partly changed.
  for (int32_t i = 0; i < count && !isError(status); ++i) {
    Status one = onInstance(rvh, view, OP_PUT, fields[i], sizes[i], v, ptr(bytes + at));
    status = mergeStatus(status, one);
    at += sizes[i];
  }
  return status;
}

// A missing request or a size below the header is refused before anything runs, a close included.
Status viewCall(RvHandle rvh, ViewHandle view, RotoRequest* request, int32_t size) {
  if (!request || size < kRotoHeaderSize) return VIEW_BAD_SIZE;
  const int32_t op = request->op;
  if (op == OP_CLOSE) return viewClose(rvh, view);
  // Only OP_INSTANCE_OPEN copies the whole size, so any open data after the header goes along;
  // OP_OPEN copies just the header.
  if (op == OP_OPEN || op == OP_INSTANCE_OPEN) {
    // The copy carries the open data; the new instance's handle goes back
    // to the caller in lpv.
    const int32_t copySize = op == OP_OPEN ? kRotoHeaderSize : size;
    std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[copySize]);
    if (!buf) return VIEW_NO_MEMORY;
    // The placement new starts a RotoRequest's lifetime in the raw buffer before the memcpy fills
    // it.
    auto* r = new (buf.get()) RotoRequest;
    std::memcpy(buf.get(), request, static_cast<size_t>(copySize));
    ViewHandle opened = 0;
    Status status = instanceOpen(rvh, r, copySize, &opened);
    // The handle is stored in lpv even when the open failed; opened starts at 0 and holds whatever
    // instanceOpen left there.
    request->lpv = reinterpret_cast<void*>(static_cast<uintptr_t>(opened));
    return status;
  }
  // Other ops run on a local copy of the fixed fields. Whatever the callee writes into the request
  // itself, lpv included, never reaches the caller's request, though data behind the pointers
  // does.
  RotoRequest copy;
  std::memcpy(&copy, request, sizeof copy);
  // Ops that need no instance go to the module, so a view handle of 0 is accepted.
  if (opNeedsNoInstance(op)) return moduleCall(rvh, &copy, kRotoHeaderSize);
  return instanceCall(rvh, view, &copy, kRotoHeaderSize);
}

}  // namespace host
