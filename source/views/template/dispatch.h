// Operation dispatch of rotoEntry: the operation table, the per-call
// context, the snapshot and the change notifications around every call.
//
// Names across the template, by prefix:
//   Op...    an operation adapter: unpacks the request record and calls the
//            body (one per slot of the operation table; OpRead, OpDelete).
//   gen...   the common body of an operation, what every view does
//            (genInsert, genFetch, genFilterDelete).
//   xxx...   the step of an operation a view's flags adjust before or
//            around the common body (xxxUpdate stamps, xxxVerify checks).
//   file...  the table layer: the host's table and transaction calls on the
//            view's stored tables, failures reported once (fileRead,
//            fileTransBegin).
//   Dtl...   the detail layer's adapters (detail_layer.cc).
//   Hdr...   the header layer's adapters (header_layer.cc).
//   Ext...   the extension layer's adapters (extension_layer.cc).
//   Error... a message poster, named by what it reports; the message
//            numbers are kept in one table (messages.h).
//
// rotoEntry (request, size):
//   1. A record shorter than RotoRequest answers VIEW_BAD_SIZE.
//   2. No-instance operations (Open, Composites, Security, Create, Drop,
//      InstanceOpen) run without a saved context.
//   3. Other operations need the instance in lpv. A null lpv answers
//      HOST_BAD_HANDLE for a known operation that needs the instance
//      (nothing is read through it) and 103 for an unknown operation; the
//      inline answers (4, 22, -10004, -10102) need no instance. An lpv that
//      is not a live instance of this view answers HOST_BAD_HANDLE.
//   4. Close while the instance is inside a call (a callback or hook
//      closing the instance it is called from) is refused with
//      HOST_IN_CALL and the instance stays open; the caller closes it after
//      the outer call returns.
//   5. SaveCall; in the outermost call on an instance with subscribers, the
//      snapshot (images for value operations; attribute words, cleared
//      presentation words for value and attribute operations).
//   6. The handler; operations whose handler is not built answer 103.
//   7. The change notifiers (values, attributes, presentation), each merged
//      into the status by the merge rule; the host's final mapping;
//      RestoreCall (not after Close).
#ifndef TEMPLATE_DISPATCH_H
#define TEMPLATE_DISPATCH_H

#include <cstddef>
#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "instance.h"
#include "layer_ops.h"

namespace tmpl {

// How rotoEntry treats an operation.
enum class OpClass : uint8_t {
  kNoInstance,  // no instance on entry: no saved context
  kPlain,       // instance operation without snapshot
  kValue,       // snapshot of images and attributes; values, attributes, presentation notified
  kAttrib,      // snapshot of attributes; attributes and presentation notified
  kClose,       // saves the context, restores none (the instance is gone)
};

struct OpSlot {
  int32_t op;
  OpClass cls;
  bool needsInstance;  // false: answered without an instance (inline answers)
  bool required;       // must have a handler in every build
  OpHandler handler;   // nullptr: not built yet, answers 103
  const char* name;
};

// The operation table, and its slot for `op` (nullptr for an unknown op).
const OpSlot* OpTable(size_t* count);
const OpSlot* FindOp(int32_t op);

// The per-call context pair. SaveCall copies the instance's per-call fields
// into *saved, then starts a call: valueChanged 0, requestSize = size,
// eValidation 0, rotoView = r, inCall 1. RestoreCall copies them back (and
// moves the host's nesting counter back for views that carry it).
void SaveCall(ViewInstance* v, host::RotoRequest* r, int32_t size, CallContext* saved);
void RestoreCall(ViewInstance* v, const CallContext* saved);

}  // namespace tmpl

#endif  // TEMPLATE_DISPATCH_H
