// Runtime-internal: running one request on a plug-in, with or without an
// instance. The public calls are in host/runtime.h.
#ifndef HOST_RUNTIME_RUN_REQUEST_H
#define HOST_RUNTIME_RUN_REQUEST_H

#include <cstdint>

#include "host/roto.h"
#include "host/runtime.h"

namespace host {

// Runs `r` (`size` bytes) on instance `view` of plug-in `rvh`: checks both
// handles (HOST_BAD_HANDLE), puts the instance in r->lpv, counts the call
// on the instance and on its session's call-nesting counter, and returns
// the plug-in's status. Open and Close must not come this way.
Status instanceCall(RvHandle rvh, ViewHandle view, RotoRequest* r, int32_t size);

// Runs `r` on plug-in `rvh` without an instance (r->lpv null).
Status moduleCall(RvHandle rvh, RotoRequest* r, int32_t size);

// Opens an instance with the Open or InstanceOpen request `r` of `size`
// bytes (open data included). For InstanceOpen the new handle is put in
// r->lpArg1. On success *view is the handle; on failure 0.
Status instanceOpen(RvHandle rvh, RotoRequest* r, int32_t size, ViewHandle* view);

// True for the operations that need no instance.
bool opNeedsNoInstance(int32_t op);

}  // namespace host

#endif  // HOST_RUNTIME_RUN_REQUEST_H
