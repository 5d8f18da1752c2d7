// Calls to other views: one wrapper per view operation.
//
// A view never calls another view's code. It asks the host runtime to run
// an operation on a composite it holds, named by the composite slot
// {rvh, view} (instance.h): rvh is the runtime's handle of the loaded
// plug-in, view the runtime's checked handle of the open instance. Each
// wrapper below is exactly one runtime call (host/runtime.h) followed by
// rvMapViewErrorToExtended(op, status); none keeps state, retries or posts
// a message. The caller reports a failure where it knows what went wrong.
//
// Statuses, for every wrapper: 0 and 10 are success, negative values are
// informational, any other positive value is an error. A slot whose rvh
// or view is 0, closed or stale answers HOST_BAD_HANDLE (from the runtime)
// and the target is not called. Buffers belong to the caller, must hold
// what the operation writes, and are not kept after the call.
//
// viewCompCnt (how many composite handles the next Compose passes) is
// called directly on the runtime, without a wrapper and without a mapping,
// right before viewExtendedCompose; its status is merged by the caller.
#ifndef TEMPLATE_VIEWCALLS_H
#define TEMPLATE_VIEWCALLS_H

#include <cstdint>

#include "host/roto.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// The runtime's handles kept in a composite slot, and back.
inline host::RvHandle RvhOf(const CompositeSlot& c) {
  return static_cast<host::RvHandle>(reinterpret_cast<uintptr_t>(c.rvh));
}
inline host::ViewHandle ViewOf(const CompositeSlot& c) {
  return static_cast<host::ViewHandle>(reinterpret_cast<uintptr_t>(c.view));
}
inline void* SlotHandle(uint64_t h) { return reinterpret_cast<void*>(static_cast<uintptr_t>(h)); }

// Op 0: opens an instance of the plug-in loaded as c.rvh on `link` for
// `session`, with no open flags and no open data; the new instance's
// handle goes to c->view (0 on failure; c->rvh is not changed).
host::Status viewExtendedOpen(CompositeSlot* c, host::SessionId session, uint16_t link);

// Op -10000: as viewExtendedOpen with open `flags` and `length` bytes of
// open data (data may be null when length is 0; the target copies it).
host::Status viewExtendedInstanceOpen(CompositeSlot* c, host::SessionId session, uint16_t link,
                                      int32_t flags, const void* data, int32_t length);

// Op 1: closes c.view. The slot is not changed; the caller clears it.
host::Status viewExtendedClose(const CompositeSlot& c);

// Op 3: hands `list` (the count set by viewCompCnt) to c.view.
host::Status viewExtendedCompose(const CompositeSlot& c, const host::CompositeHandle* list);

// Op 7: type, size, decimals and 0 of `field` into type[4].
host::Status viewExtendedType(const CompositeSlot& c, int32_t field, uint16_t type[4]);

// Op 8: the value of `field` into buffer (size bytes).
host::Status viewExtendedGet(const CompositeSlot& c, int32_t field, void* buffer, int32_t size);

// Op 9: stores buffer (size bytes) into `field`, checking it when verify.
host::Status viewExtendedPut(const CompositeSlot& c, int32_t field, const void* buffer,
                             int32_t size, bool verify);

// Ops 10 verify, 13 init, 14 read, 15 insert, 16 update, 17 delete,
// 19 fetch, 31 process, -10200 record clear: no arguments. Fetch answers 0
// while a record was fetched; its end status (1021) ends a fetch loop.
host::Status viewExtendedVerify(const CompositeSlot& c);
host::Status viewExtendedInit(const CompositeSlot& c);
host::Status viewExtendedRead(const CompositeSlot& c);
host::Status viewExtendedInsert(const CompositeSlot& c);
host::Status viewExtendedUpdate(const CompositeSlot& c);
host::Status viewExtendedDelete(const CompositeSlot& c);
host::Status viewExtendedFetch(const CompositeSlot& c);
host::Status viewExtendedProcess(const CompositeSlot& c);
host::Status viewExtendedRecordClear(const CompositeSlot& c);

// Op 11: 1 into *exists when the current record is stored, else 0.
host::Status viewExtendedExists(const CompositeSlot& c, int32_t* exists);

// Op 18: starts a browse under `filter` (null or "" for all records).
host::Status viewExtendedBrowse(const CompositeSlot& c, const char* filter, bool ascending);

// Op 21: makes `key` the current order.
host::Status viewExtendedOrder(const CompositeSlot& c, int32_t key);

// Op 23: the name (32 characters), segment count and field numbers of `key`.
host::Status viewExtendedKey(const CompositeSlot& c, int32_t key, char name[32], uint16_t* segments,
                             int32_t* fields);

// Op 24: the 10-character name and the 32-character description of `field`
// (999999998 names the view itself).
host::Status viewExtendedName(const CompositeSlot& c, int32_t field, char* name, char* description);

// Op -10001: subscribes (flags 0) or unsubscribes (flags 1) `callback`
// with `context` to the notifications of c.view.
host::Status viewExtendedInstanceNotify(const CompositeSlot& c, host::NotifyCallback callback,
                                        intptr_t context, int32_t flags);

// Op -10003: the instance words of c.view into words, their number into
// *count.
host::Status viewExtendedInstanceInfo(const CompositeSlot& c, int32_t flags, int32_t* words,
                                      int32_t* count);

// Op -10050: deletes the records matching `filter`.
host::Status viewExtendedFilterDelete(const CompositeSlot& c, const char* filter, int32_t flags);

// Op -10052: selects the records matching `filter` in the order of `key`.
host::Status viewExtendedFilterSelect(const CompositeSlot& c, int32_t key, const char* filter,
                                      int32_t flags);

// Forwards a whole request (`size` bytes, at least sizeof(RotoRequest)) to
// c.view through the runtime's forward call; the caller's record is not
// changed. The status is mapped with the request's own operation code.
host::Status viewExtendedCall(const CompositeSlot& c, host::RotoRequest* request, int32_t size);

}  // namespace tmpl

#endif  // TEMPLATE_VIEWCALLS_H
