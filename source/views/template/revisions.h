// The revision family of operations for views that keep no unposted
// revisions, cancel, and the process operation.
//
// The views of this system write every change at once, so post and
// revision post only tell their subscribers (REVISION_POSTING, then
// REVISION_POSTED) and leave a trace line saying the call is obsolete;
// cancel and revision cancel throw the record image away and initialise it
// (REVISION_CANCELLED first); the unposted-revisions query answers none and
// rekey has nothing to move. The detail-view layer, which does keep pending
// lines, has its own versions of these operations.
#ifndef TEMPLATE_REVISIONS_H
#define TEMPLATE_REVISIONS_H

#include <cstdint>
#include <string>

#include "descriptor.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// The trace texts: "WARNING: " + prefix + one of these.
inline constexpr const char* kPostObsolete = "Post is no longer supported on non-revisioned views.";
inline constexpr const char* kRevisionPostObsolete =
    "RevisionPost is no longer supported on non-revisioned views.";

// The view's prefix in those trace lines: the name its descriptor declares
// (ViewDescriptor::postTraceName, "colh" for QX0120), else its view ID.
// Views that write no trace (flagged kViewQuietPost, and the layers that
// keep pending lines) answer "" through `traces` = false.
std::string PostTracePrefix(const ViewDescriptor& d, bool* traces);

// Operation 25: the trace line, then REVISION_POSTING (info 1, extra 0)
// whose error ends the post, then REVISION_POSTED (info 1, extra 0) merged.
// Changes no data.
host::Status genPost(ViewInstance* v);

// Operation -10101: as genPost with the RevisionPost trace and `level` as
// the notifications' info.
host::Status genRevisionPost(ViewInstance* v, int32_t level);

// Cancel at `level`: REVISION_CANCELLED (info level, extra 1), then the
// record is initialised to its defaults (InitBodyGen with flags 8). The
// first error ends the cancel. What was read or put is lost.
host::Status CancelBody(ViewInstance* v, int32_t level);

// Operation 26: CancelBody at level 1. Operation -10100: at `level`.
host::Status genCancel(ViewInstance* v);
host::Status genRevisionCancel(ViewInstance* v, int32_t level);

// The inner dirty test of a view without revisions: how many changes wait
// unposted at `level` (always 0). A view that traces (kViewTrace, the
// process view QX0900) traces "RevisionInnerDirty LEVEL=<level>" before
// the answer and "RevisionInnerDirty RESULT=<answer>" after it, and a
// level other than 1, the only one it keeps, as a failed check between
// them ("level>=1" or "level<=1+HDR_HAS_REVISIONS").
int32_t RevisionInnerDirty(ViewInstance* v, int32_t level);

// Operation -10103: *out = RevisionInnerDirty at `level` (0: no unposted
// revisions), status 0. VIEW_BAD_SIZE for a null out. Getting
// pseudo-field 999999996 asks the same at level 1.
host::Status genRevisionUnposted(ViewInstance* v, int32_t level, int32_t* out);

// Operation -10104: nothing to re-key; 0.
host::Status genRevisionRekey(ViewInstance* v);

// Operation 31: the view's process hook, its status mapped for the current
// operation; 0 for a view without one.
host::Status genProcess(ViewInstance* v);

// Adapters from the request record (rotoEntry's operation table): level in
// lParam, the unposted count out in lpArg1 (32-bit).
host::Status OpPost(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpRevisionPost(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                            int32_t);
host::Status OpCancel(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpRevisionCancel(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                              int32_t);
host::Status OpRevisionUnposted(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                                int32_t);
host::Status OpRevisionRekey(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                             int32_t);
host::Status OpProcess(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);

}  // namespace tmpl

#endif  // TEMPLATE_REVISIONS_H
