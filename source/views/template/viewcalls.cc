// Calls to other views (viewcalls.h): each wrapper is one runtime call and
// one status mapping for its operation.
#include "viewcalls.h"

#include "hostmap.h"

namespace tmpl {
namespace {

// The mapping every wrapper applies to the runtime's answer.
host::Status Mapped(int32_t op, host::Status s) { return mapViewError(op, s); }

}  // namespace

// view starts at 0 and is stored into the slot whatever the status, so on failure the slot holds
// whatever the runtime left there, or 0 if it wrote nothing. c->rvh is only read. The status is
// mapped as OP_OPEN after the slot is written.
host::Status viewExtendedOpen(CompositeSlot* c, host::SessionId session, uint16_t link) {
  host::ViewHandle view = 0;
  const host::Status s = host::viewOpen(RvhOf(*c), session, link, &view);
  c->view = SlotHandle(view);
  return Mapped(host::OP_OPEN, s);
}

// Same as viewExtendedOpen, except that flags, data and length reach the runtime unchanged and the
// status is mapped as OP_INSTANCE_OPEN.
host::Status viewExtendedInstanceOpen(CompositeSlot* c, host::SessionId session, uint16_t link,
                                      int32_t flags, const void* data, int32_t length) {
  host::ViewHandle view = 0;
  const host::Status s =
      host::viewInstanceOpen(RvhOf(*c), session, link, flags, data, length, &view);
  c->view = SlotHandle(view);
  return Mapped(host::OP_INSTANCE_OPEN, s);
}

// The slot keeps its handle after the close, so a second close or any later call on it reaches the
// runtime with a closed handle and answers HOST_BAD_HANDLE.
host::Status viewExtendedClose(const CompositeSlot& c) {
  return Mapped(host::OP_CLOSE, host::viewClose(RvhOf(c), ViewOf(c)));
}

// The runtime takes the number of entries in list from the viewCompCnt call made just before this
// one, not from anything passed here.
host::Status viewExtendedCompose(const CompositeSlot& c, const host::CompositeHandle* list) {
  return Mapped(host::OP_COMPOSE, host::viewCompose(RvhOf(c), ViewOf(c), list));
}

// type must hold 4 values; the runtime writes into it directly.
host::Status viewExtendedType(const CompositeSlot& c, int32_t field, uint16_t type[4]) {
  return Mapped(host::OP_TYPE, host::viewType(RvhOf(c), ViewOf(c), field, type));
}

// size is passed unchanged, so buffer must really hold size bytes.
host::Status viewExtendedGet(const CompositeSlot& c, int32_t field, void* buffer, int32_t size) {
  return Mapped(host::OP_GET, host::viewGet(RvhOf(c), ViewOf(c), field, buffer, size));
}

// verify goes through to the runtime as given, so whether the target checks the value is up to the
// caller.
host::Status viewExtendedPut(const CompositeSlot& c, int32_t field, const void* buffer,
                             int32_t size, bool verify) {
  return Mapped(host::OP_PUT, host::viewPut(RvhOf(c), ViewOf(c), field, buffer, size, verify));
}

host::Status viewExtendedVerify(const CompositeSlot& c) {
  return Mapped(host::OP_VERIFY, host::viewVerify(RvhOf(c), ViewOf(c)));
}

host::Status viewExtendedInit(const CompositeSlot& c) {
  return Mapped(host::OP_INIT, host::viewInit(RvhOf(c), ViewOf(c)));
}

host::Status viewExtendedRead(const CompositeSlot& c) {
  return Mapped(host::OP_READ, host::viewRead(RvhOf(c), ViewOf(c)));
}

host::Status viewExtendedInsert(const CompositeSlot& c) {
  return Mapped(host::OP_INSERT, host::viewInsert(RvhOf(c), ViewOf(c)));
}

host::Status viewExtendedUpdate(const CompositeSlot& c) {
  return Mapped(host::OP_UPDATE, host::viewUpdate(RvhOf(c), ViewOf(c)));
}

host::Status viewExtendedDelete(const CompositeSlot& c) {
  return Mapped(host::OP_DELETE, host::viewDelete(RvhOf(c), ViewOf(c)));
}

// The end-of-fetch status also passes through the mapping with OP_FETCH, so callers test the
// mapped value to end a fetch loop.
host::Status viewExtendedFetch(const CompositeSlot& c) {
  return Mapped(host::OP_FETCH, host::viewFetch(RvhOf(c), ViewOf(c)));
}

host::Status viewExtendedProcess(const CompositeSlot& c) {
  return Mapped(host::OP_PROCESS, host::viewProcess(RvhOf(c), ViewOf(c)));
}

host::Status viewExtendedRecordClear(const CompositeSlot& c) {
  return Mapped(host::OP_RECORD_CLEAR, host::viewRecordClear(RvhOf(c), ViewOf(c)));
}

host::Status viewExtendedExists(const CompositeSlot& c, int32_t* exists) {
  return Mapped(host::OP_EXISTS, host::viewExists(RvhOf(c), ViewOf(c), exists));
}

// filter is passed as is, whether null, empty or a filter text.
host::Status viewExtendedBrowse(const CompositeSlot& c, const char* filter, bool ascending) {
  return Mapped(host::OP_BROWSE, host::viewBrowse(RvhOf(c), ViewOf(c), filter, ascending));
}

host::Status viewExtendedOrder(const CompositeSlot& c, int32_t key) {
  return Mapped(host::OP_ORDER, host::viewOrder(RvhOf(c), ViewOf(c), key));
}

// name must hold 32 characters, and segments and fields must have room for what the target writes.
host::Status viewExtendedKey(const CompositeSlot& c, int32_t key, char name[32], uint16_t* segments,
                             int32_t* fields) {
  return Mapped(host::OP_KEY, host::viewKey(RvhOf(c), ViewOf(c), key, name, segments, fields));
}

host::Status viewExtendedName(const CompositeSlot& c, int32_t field, char* name,
                              char* description) {
  return Mapped(host::OP_NAME, host::viewName(RvhOf(c), ViewOf(c), field, name, description));
}

// flags 0 subscribes and 1 unsubscribes; callback and context are handed over unchanged.
host::Status viewExtendedInstanceNotify(const CompositeSlot& c, host::NotifyCallback callback,
                                        intptr_t context, int32_t flags) {
  return Mapped(host::OP_INSTANCE_NOTIFY,
                host::viewInstanceNotify(RvhOf(c), ViewOf(c), callback, context, flags));
}

host::Status viewExtendedInstanceInfo(const CompositeSlot& c, int32_t flags, int32_t* words,
                                      int32_t* count) {
  return Mapped(host::OP_INSTANCE_INFO,
                host::viewInstanceInfo(RvhOf(c), ViewOf(c), flags, words, count));
}

host::Status viewExtendedFilterDelete(const CompositeSlot& c, const char* filter, int32_t flags) {
  return Mapped(host::OP_FILTER_DELETE, host::viewFilterDelete(RvhOf(c), ViewOf(c), filter, flags));
}

host::Status viewExtendedFilterSelect(const CompositeSlot& c, int32_t key, const char* filter,
                                      int32_t flags) {
  return Mapped(host::OP_FILTER_SELECT,
                host::viewFilterSelect(RvhOf(c), ViewOf(c), key, filter, flags));
}

// The op is read before the call, so the mapping uses the code the caller set. A null request has
// no op and is mapped as OP_OPEN, yet it still goes to the runtime, which answers it itself
// (VIEW_BAD_SIZE in the tests).
host::Status viewExtendedCall(const CompositeSlot& c, host::RotoRequest* request, int32_t size) {
  const int32_t op = request != nullptr ? request->op : host::OP_OPEN;
  return Mapped(op, host::viewCall(RvhOf(c), ViewOf(c), request, size));
}

}  // namespace tmpl
