// Opening and closing a view instance.
#ifndef TEMPLATE_OPEN_H
#define TEMPLATE_OPEN_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/session.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Builds an instance of view `d` for session `session` on link `link`.
//   hostView  the host's handle of the new instance (0 after a plain Open);
//             passed to every notification callback
//   openFlags kOpen* flags (0x3F read-ahead capacity, 0x40 read-ahead,
//             0x100 no validation, 0x800 no flags for composites)
//   data, len the caller's open data; absent when data is null or len <= 0.
//             The instance keeps its own copy.
//   out       receives the instance on success and nullptr on failure
//             (never read).
// Returns 0, a warning (10 or negative) or VIEW_SKIP carried from the table
// layer on success. On failure everything built is freed and an error is
// returned: VIEW_NO_MEMORY after message 32703 (text 32720), an error of
// the table layer (reported there, mapped for the link), or
// HOST_BAD_ARGUMENT for a descriptor that fails DescriptorCheck.
host::Status OpenBody(const ViewDescriptor& d, intptr_t hostView, host::SessionId session,
                      uint16_t link, int32_t openFlags, const void* data, int32_t len, void** out);

// Operation 0: OpenBody with no host view, flags 0 and no open data
// (session lParam, link low 16 bits of wParam, instance into lpv).
host::Status genOpen(const ViewDescriptor& d, host::RotoRequest* r);

// Operation -10000: host view lpArg1, session lParam, link wParam, flags
// lField, the open data after the fixed fields (size - sizeof(RotoRequest)
// bytes; none when that is <= 0); instance into lpv.
host::Status genInstanceOpenOp(const ViewDescriptor& d, host::RotoRequest* r, int32_t size);

// Operation 1: tells every subscriber INSTANCE_CLOSING once (answers
// ignored), frees the subscribers, the read-ahead buffer, the record
// images, closes the tables, frees the open data copy and the instance.
// Always 0. The caller (rotoEntry) refuses a Close while the instance is
// inside a call, so nothing is freed under a running operation.
host::Status genClose(ViewInstance* v);

// Operation -10149: copies the 16-bit handle of each stored table into
// out, at most `count` and at most the number of stored tables. 0;
// VIEW_BAD_SIZE when out is null and something would be copied.
host::Status genHandles(ViewInstance* v, int32_t count, uint16_t* out);

}  // namespace tmpl

#endif  // TEMPLATE_OPEN_H
