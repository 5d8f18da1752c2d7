// The process layer (process_layer.h).
//
// Map: helpers; subviews; bodies; adapters; the dispatch hook.
#include "process_layer.h"

#include <cstring>

#include "composites.h"
#include "filter_delete.h"
#include "host/filter.h"
#include "host/security.h"
#include "hostmap.h"
#include "messages.h"
#include "notify.h"
#include "rights.h"
#include "variants.h"
#include "view_browse.h"
#include "view_trace.h"
#include "viewcalls.h"

namespace tmpl {
namespace {

// --- helpers -----------------------------------------------------------------------

host::Status WriteWord(int32_t value, void* out) {
  // A null destination is a size error. memcpy avoids assuming that out is aligned for int32_t.
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  std::memcpy(out, &value, sizeof value);
  return host::VIEW_OK;
}

// True when the user of the instance holds every bit of `need`.
bool HoldsRight(ViewInstance* v, const SecurityEntry& need) {
  bool on = false;
  // Returns false when the link's security state can't be read, and true when security is off for
  // the link.
  if (host::secLinkState(v->hpib, v->wLinkNo, &on) != host::VIEW_OK) return false;
  if (!on) return true;
  uint32_t rights = 0;
  SecurityPermissions(v->hpib, v->wLinkNo, &need, 1, &rights);
  // Every needed bit must be held. For example, need 0x6 with 0x4 held gives 0x4 != 0x6, so the
  // answer is false.
  return (rights & need.rights) == need.rights;
}

// Tests the one record against `f` (nullptr: every record passes), after
// the calculated-fields hook. *match tells; an evaluation error is
// reported and answered.
host::Status Matches(ViewInstance* v, const host::Filter* f, bool* match) {
  *match = false;
  // s carries a warning from the calculated-fields hook through to every non-error return.
  host::Status s = host::VIEW_OK;
  if (v->desc->hooks.calcFields != nullptr) {
    s = TMPL_TRACED(v, "rvMapViewErrorToExtended((" TMPL_CURRENT_OP_TEXT "),(CalcFields (lpv)))",
                    mapViewError(CurrentOp(v), v->desc->hooks.calcFields(v)));
    // A hook error ends the test before any filter is evaluated.
    if (host::isError(s)) return s;
  }
  if (f == nullptr || host::filterIsEmpty(f)) {
    *match = true;
    return s;
  }
  const host::Status e = host::filterEvaluate(f, FilterFieldValue, v);
  // No match is not an error: the hook's status is returned with *match still false.
  if (e == host::FILTER_NO_MATCH) return s;
  // Any other evaluation result is reported for the filter-evaluate step and mapped before it is
  // returned.
  if (e != host::VIEW_OK)
    return TMPL_TRACED(
        v, "rvMapFilterErrorToExtended((FILTER_EVALUATE),(filterEvaluate (lpFilter, lpv)))",
        mapFilterError(kFilterOpEvaluate, filterErrorV(v, kFilterOpEvaluate, e)));
  *match = true;
  return s;
}

}  // namespace

// --- subviews ------------------------------------------------------------------------

host::Status OpenSubview(ViewInstance* v, int32_t c) {
  // A composite that fails OnDemandChecked is refused without being opened.
  if (!OnDemandChecked(v, c)) return host::HOST_BAD_ARGUMENT;
  return OpenComposite(v, c);
}

host::RvHandle SubviewRvh(const ViewInstance* v, int32_t c) {
  // 0 for a composite that is not on demand or not open yet.
  if (!IsOnDemand(v, c) || v->composites[c].view == nullptr) return 0;
  return RvhOf(v->composites[c]);
}

host::ViewHandle SubviewView(const ViewInstance* v, int32_t c) {
  // 0 for a composite that is not on demand.
  if (!IsOnDemand(v, c)) return 0;
  return ViewOf(v->composites[c]);
}

// --- bodies ------------------------------------------------------------------------------

host::Status genProcessView(ViewInstance* v) {
  const ProcessDef* p = v->desc->process;
  // Rights are checked only when the descriptor has a process definition with a processRight.
  if (p != nullptr && p->processRight != nullptr && !HoldsRight(v, *p->processRight)) {
    ErrorRights(v, OpText(host::OP_PROCESS));
    return host::VIEW_NO_RIGHTS;
  }
  const ViewHook hook = v->desc->hooks.processEtc;
  // With no hook, processing succeeds and does nothing.
  if (hook == nullptr) return host::VIEW_OK;
  return TMPL_TRACED(v, "rvMapViewErrorToExtended((" TMPL_CURRENT_OP_TEXT "),(ProcessEtc (lpv)))",
                     mapViewError(host::OP_PROCESS, hook(v)));
}

host::Status ProcessPost(ViewInstance* v, int32_t level) {
  // The view keeps one revision level.
  if (level != 1) TMPL_TRACE_CHECK(v, "level>=1 && level<=1+HDR_HAS_REVISIONS");
  host::Status s = NotifyFire(v, host::REVISION_POSTING, level, 0);
  // When the posting notification fails, subscribers get REVISION_CANCELLED (its answer is
  // ignored) and the posting error is returned.
  if (host::isError(s)) {
    NotifyFire(v, host::REVISION_CANCELLED, level, 0);
    return s;
  }
  return host::mergeStatus(s, NotifyFire(v, host::REVISION_POSTED, level, 0));
}

host::Status ProcessBrowse(ViewInstance* v, const char* text, bool ascending) {
  const int32_t op = CurrentOp(v);
  int32_t info = ascending ? kFilterInfoAscending : 0;
  // The plain-browse bit is left off only when another operation (not browse, not 0) calls in
  // while filter-select mode is on, as OpFilterSelectOne does.
  if (!(op != host::OP_BROWSE && op != 0 && v->filterSelectMode)) info |= kFilterInfoPlainBrowse;
  host::Status s = NotifyFire(v, host::INSTANCE_FILTER, info, reinterpret_cast<intptr_t>(text));
  // A subscriber error stops before the old filter is freed, so the previous browse state stays as
  // it was.
  if (host::isError(s)) return s;
  host::filterFree(static_cast<host::Filter*>(v->browseFilter));
  v->browseFilter = nullptr;
  v->ascending = ascending;
  BrowseReset(v);
  v->locked = false;
  host::Filter* f = nullptr;
  // A null text is compiled as an empty filter.
  const host::Status c = CompileViewFilter(v, text != nullptr ? text : "", &f);
  if (host::isError(c)) {
    // After a compile error browseFilter stays null and fetchPositioned is set.
    v->fetchPositioned = true;  // nothing to deliver until the next browse
    return c;
  }
  v->browseFilter = f;
  // Filter-select mode survives a browse made for filter select, so the fetch that follows can see
  // it; a direct browse clears it.
  if (op == host::OP_BROWSE || op == 0) v->filterSelectMode = false;
  return host::mergeStatus(s, c);
}

host::Status ProcessFetch(ViewInstance* v, int32_t op) {
  host::Status s = CheckRights(v, op);
  if (s != host::VIEW_OK) return s;
  // The view has one record. Once fetchPositioned is set, every fetch answers VIEW_END and sets
  // firstFetch.
  if (v->fetchPositioned) {
    v->firstFetch = true;
    return host::VIEW_END;
  }
  bool match = false;
  s = Matches(v, static_cast<const host::Filter*>(v->browseFilter), &match);
  if (host::isError(s)) return s;
  // Set before the match result is known, so the next fetch ends whether or not this one delivered
  // the record.
  v->fetchPositioned = true;
  if (!match) {
    v->firstFetch = true;
    return host::VIEW_END;
  }
  v->firstFetch = false;
  // The fetch op is passed to RECORD_RETRIEVED. On an error, located and filterSelectMode stay
  // unchanged.
  s = host::mergeStatus(s, NotifyFire(v, host::RECORD_RETRIEVED, op, 0));
  if (host::isError(s)) return s;
  v->located = true;
  v->filterSelectMode = false;
  return s;
}

host::Status ProcessFilterCount(ViewInstance* v, const char* text, uint32_t* count) {
  // A null count is refused before any filter work.
  if (count == nullptr) return host::VIEW_BAD_SIZE;
  *count = 0;
  host::FilterHolder f;
  host::Status s = OperationFilter(v, text, &f);
  // Any status other than VIEW_OK, warnings included, ends the count; the holder owns the filter
  // it receives.
  if (s != host::VIEW_OK) return s;
  bool match = false;
  s = Matches(v, f.get(), &match);
  if (host::isError(s)) return s;
  *count = match ? 1 : 0;
  // Counting resets the browse position and drops the lock.
  BrowseReset(v);
  v->locked = false;
  return s;
}

host::Status ProcessFilterDelete(ViewInstance* v, const char* text) {
  host::Status s = CheckRights(v, host::OP_FILTER_DELETE);
  if (s != host::VIEW_OK) return s;
  host::FilterHolder f;
  s = OperationFilter(v, text, &f);
  if (s != host::VIEW_OK) return s;
  bool match = false;
  s = Matches(v, f.get(), &match);
  // When the record does not match, nothing is deleted and the match status is returned.
  if (host::isError(s) || !match) return s;
  // The callback runs the beforeDelete hook, mapped for filter-delete, or gives VIEW_OK when there
  // is no hook.
  return FilterDeleteRun(
      v, FilterDeleteKind::kOwnRecords, reinterpret_cast<intptr_t>(text), [&]() -> host::Status {
        if (v->desc->hooks.beforeDelete == nullptr) return host::VIEW_OK;
        return mapViewError(host::OP_FILTER_DELETE, v->desc->hooks.beforeDelete(v));
      });
}

namespace {

// --- adapters ----------------------------------------------------------------------------

host::Status OpZero(const ViewDescriptor&, ViewInstance*, host::RotoRequest*, int32_t) {
  // Create, drop and unlock have nothing to do for this layer.
  return host::VIEW_OK;
}

host::Status OpExistsAlways(const ViewDescriptor&, ViewInstance*, host::RotoRequest* r, int32_t) {
  // Exists always answers 1.
  return WriteWord(1, r->lpArg1);
}

host::Status OpDirtyFlag(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genDirtyInline(v, r->lpArg1);
}

host::Status OpAllRights(const ViewDescriptor&, ViewInstance*, host::RotoRequest* r, int32_t) {
  // Both security operations answer kRightsAll.
  return WriteWord(static_cast<int32_t>(kRightsAll), r->lpArg1);
}

host::Status OpProcessView(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genProcessView(v);
}

host::Status OpPostOne(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  // A plain post always uses level 1; a revision post takes its level from lParam.
  return ProcessPost(v, 1);
}

host::Status OpRevisionPostOne(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                               int32_t) {
  return ProcessPost(v, static_cast<int32_t>(r->lParam));
}

host::Status OpBrowseOne(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // Only the low 16 bits of wParam decide ascending.
  return ProcessBrowse(v, static_cast<const char*>(r->lpArg1), (r->wParam & 0xFFFF) != 0);
}

host::Status OpFetchOne(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return ProcessFetch(v, r->op);
}

host::Status OpFilterSelectOne(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                               int32_t) {
  // lField bit 0x2 clear turns filter-select mode on, and bit 0x1 asks for ascending. The key in
  // lParam is ordered first, and an order error stops before the browse.
  v->filterSelectMode = (r->lField & 0x2) == 0;
  host::Status s = genOrder(v, static_cast<int32_t>(r->lParam));
  if (host::isError(s)) return s;
  return host::mergeStatus(
      s, ProcessBrowse(v, static_cast<const char*>(r->lpArg1), (r->lField & 0x1) != 0));
}

host::Status OpFilterCountOne(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                              int32_t) {
  // lpArg2 is checked first. The local count starts at 0, so a failed count still writes 0.
  if (r->lpArg2 == nullptr) return host::VIEW_BAD_SIZE;
  uint32_t count = 0;
  const host::Status s = ProcessFilterCount(v, static_cast<const char*>(r->lpArg1), &count);
  std::memcpy(r->lpArg2, &count, sizeof count);
  return s;
}

host::Status OpFilterDeleteOne(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                               int32_t) {
  return ProcessFilterDelete(v, static_cast<const char*>(r->lpArg1));
}

}  // namespace

// --- the dispatch hook ---------------------------------------------------------------------

OpHandler ProcessHandler(const ViewDescriptor& d, int32_t op) {
  // Descriptors of any other layer, and any op not listed here, get nullptr.
  if (d.layer != LayerKind::kProcess) return nullptr;
  switch (op) {
    case host::OP_EXISTS: return OpExistsAlways;
    case host::OP_DIRTY: return OpDirtyFlag;
    case host::OP_SECURITY:
    case host::OP_INSTANCE_SECURITY: return OpAllRights;
    case host::OP_POST: return OpPostOne;
    case host::OP_REVISION_POST: return OpRevisionPostOne;
    case host::OP_CREATE:
    case host::OP_DROP:
    case host::OP_UNLOCK: return OpZero;
    case host::OP_PROCESS: return OpProcessView;
    case host::OP_BROWSE: return OpBrowseOne;
    case host::OP_FETCH:
    case host::OP_FETCH_LOCK:
    case host::OP_FILTER_FETCH: return OpFetchOne;
    case host::OP_FILTER_SELECT: return OpFilterSelectOne;
    case host::OP_FILTER_COUNT: return OpFilterCountOne;
    case host::OP_FILTER_DELETE: return OpFilterDeleteOne;
    default: return nullptr;
  }
}

// --- the layer's record ---------------------------------------------------------------------

namespace {

// Operation -10003: the process bit, count 1.
host::Status ProcessInstanceInfo(ViewInstance*, int32_t, int32_t* words, int32_t* count) {
  // words must hold at least one word, since 0x40 is written unchecked.
  words[0] = 0x40;
  *count = 1;
  return host::VIEW_OK;
}

}  // namespace

// The process layer is marked tableless, and its handler and instance info are the functions
// above.
const LayerOps kProcessLayer = {
    .kind = LayerKind::kProcess,
    .name = "process",
    .handler = ProcessHandler,
    .instanceInfo = ProcessInstanceInfo,
    .tableless = true,
};

}  // namespace tmpl
