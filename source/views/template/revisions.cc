// Post, cancel, the revision operations of views without revisions, and
// process (revisions.h).
#include "revisions.h"

#include <cstdio>

#include "host/trace.h"
#include "hostmap.h"
#include "init_verify.h"
#include "layer_ops.h"
#include "notify.h"
#include "view_trace.h"

namespace tmpl {
namespace {

// REVISION_POSTING, then REVISION_POSTED, after the trace line.
host::Status PostBody(ViewInstance* v, const char* what, int32_t level) {
  // The trace line is written only when PostTracePrefix says the view traces. An error from
  // REVISION_POSTING ends the post before REVISION_POSTED is fired. Otherwise the two statuses are
  // merged.
  bool traces = false;
  const std::string prefix = PostTracePrefix(*v->desc, &traces);
  if (traces) host::traceLine("WARNING: " + prefix + what);
  host::Status s = NotifyFire(v, host::REVISION_POSTING, level, 0);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, NotifyFire(v, host::REVISION_POSTED, level, 0));
}

}  // namespace

std::string PostTracePrefix(const ViewDescriptor& d, bool* traces) {
  *traces = false;
  // Either the layer's operations or the descriptor's flag makes the view quiet. Then the answer
  // is "" with traces false, even when a postTraceName is set (the QX0111 test case).
  if (LayerOpsFor(d.layer).quietPost || (d.flags & kViewQuietPost) != 0) return "";
  *traces = true;
  // The declared trace name wins over the view ID.
  return d.postTraceName != nullptr ? d.postTraceName : d.viewId;
}

host::Status genPost(ViewInstance* v) { return PostBody(v, kPostObsolete, 1); }

host::Status genRevisionPost(ViewInstance* v, int32_t level) {
  return PostBody(v, kRevisionPostObsolete, level);
}

host::Status CancelBody(ViewInstance* v, int32_t level) {
  // A header view cancels its details first; that cascade belongs to the
  // header layer and runs there before this body.
  host::Status s = NotifyFire(v, host::REVISION_CANCELLED, level, 1);
  if (host::isError(s)) return s;
  // InitBodyGen fires RECORD_INITIALIZED after REVISION_CANCELLED, as the cancel test expects.
  return host::mergeStatus(s, InitBodyGen(v, 8));
}

host::Status genCancel(ViewInstance* v) { return CancelBody(v, 1); }

host::Status genRevisionCancel(ViewInstance* v, int32_t level) { return CancelBody(v, level); }

// The level only shapes the trace. The answer is 0 for every level, and nothing is traced unless
// ViewTraces is true.
int32_t RevisionInnerDirty(ViewInstance* v, int32_t level) {
  const bool traces = ViewTraces(v);
  char text[64];
  if (traces) {
    std::snprintf(text, sizeof text, "RevisionInnerDirty LEVEL=%d", static_cast<int>(level));
    host::traceDebug(text);
    // Level 0 traces "level>=1", level 3 traces "level<=1+HDR_HAS_REVISIONS", and level 1 traces
    // no check.
    if (level < 1) TMPL_TRACE_CHECK(v, "level>=1");
    else if (level > 1) TMPL_TRACE_CHECK(v, "level<=1+HDR_HAS_REVISIONS");
  }
  const int32_t result = 0;  // no revision is ever kept unposted
  if (traces) {
    std::snprintf(text, sizeof text, "RevisionInnerDirty RESULT=%d", static_cast<int>(result));
    host::traceDebug(text);
  }
  return result;
}

host::Status genRevisionUnposted(ViewInstance* v, int32_t level, int32_t* out) {
  // A null out is refused before RevisionInnerDirty runs, so it writes no trace lines.
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  *out = RevisionInnerDirty(v, level);
  return host::VIEW_OK;
}

host::Status genRevisionRekey(ViewInstance*) { return host::VIEW_OK; }

host::Status genProcess(ViewInstance* v) {
  // Without a hook the answer is VIEW_OK. The hook's status is mapped for the operation now
  // running, so the same hook status can come out differently per operation.
  const ViewHook hook = v->desc->hooks.processEtc;
  if (hook == nullptr) return host::VIEW_OK;
  return mapViewError(CurrentOp(v), hook(v));
}

host::Status OpPost(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genPost(v);
}

host::Status OpRevisionPost(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // The level comes from lParam, narrowed to 32 bits.
  return genRevisionPost(v, static_cast<int32_t>(r->lParam));
}

host::Status OpCancel(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genCancel(v);
}

host::Status OpRevisionCancel(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                              int32_t) {
  return genRevisionCancel(v, static_cast<int32_t>(r->lParam));
}

host::Status OpRevisionUnposted(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                                int32_t) {
  int32_t count = 0;
  // The null test is made here because &count below is never null, so the check in
  // genRevisionUnposted cannot catch a missing lpArg1.
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const host::Status s = genRevisionUnposted(v, static_cast<int32_t>(r->lParam), &count);
  // memcpy writes the 32-bit count without needing lpArg1 to be aligned for int32_t.
  std::memcpy(r->lpArg1, &count, sizeof count);
  return s;
}

host::Status OpRevisionRekey(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genRevisionRekey(v);
}

host::Status OpProcess(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genProcess(v);
}

}  // namespace tmpl
