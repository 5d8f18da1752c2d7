// Build variants of the template: the differences between views that one
// template serves, picked by each view's descriptor (its build, layer and
// flags), never by a copy of the template.
//
//   build kBuild68A       field type 10 (64-bit integer) takes its list
//                         default; a packed-decimal get traces a size
//                         mismatch and an overflow (GetNewerBuild)
//   kViewDirtyInline      operation 12 answers the record-changed flag
//                         itself (no composite is asked)
//   kViewNoComposites     operation 2 answers 0 composites; a put passes
//                         no key value on to composite views
//
// The identification answers (build text and date, level) come from the
// descriptor as they are; a view without a security list answers all
// rights; a view without kViewCheckRights tests none.
//
// Map: the dispatch hook; handlers.
#ifndef TEMPLATE_VARIANTS_H
#define TEMPLATE_VARIANTS_H

#include <cstdint>

#include "descriptor.h"
#include "host/status.h"
#include "instance.h"
#include "layer_ops.h"

namespace tmpl {

// Callers' buffers of this size or more take a packed value without a
// size warning in the newer build.
inline constexpr int32_t kGetWarnBelow = 255;

// The queries of the build (BuildHasInt64, PutPassesKeys) are the
// descriptor's (descriptor.h).

// --- the dispatch hook -----------------------------------------------------------

// The variant's handler of operation `op` for view `d`, or nullptr when
// the template's common handler serves the view.
OpHandler VariantHandler(const ViewDescriptor& d, int32_t op);

// --- handlers ----------------------------------------------------------------------

// Operation 12 of kViewDirtyInline views: the instance's record-changed
// flag as a 32-bit word into *out. VIEW_BAD_SIZE for a null out.
host::Status genDirtyInline(ViewInstance* v, void* out);

// Operation 8 of the newer build. For a packed-decimal field of size F and
// a caller's buffer of `size` S (the result size is min(S, F)): when S
// differs from F and is below kGetWarnBelow the host trace gets
// "WARNING: target is size S, copying bcd[F] into [result] bytes"; then the
// template's get; when the value does not fit the caller's size the trace
// gets "ERROR: overflow copying bcd[F] into buffer of [result]" and the
// answer is VIEW_BAD_SIZE (1081). Nothing goes to the message stack. Other
// fields and pseudo-fields: the template's get.
host::Status GetNewerBuild(ViewInstance* v, int32_t n, void* buf, int32_t size);

}  // namespace tmpl

#endif  // TEMPLATE_VARIANTS_H
