// Composite views (composites.h).
//
// Map: ranges and kinds; loading and the template questions; opening on
// demand; closing and releasing; attaching handed-over composites and
// CompositeNotify; operations 2, 3 and -10003 and their adapters.
#include "composites.h"

#include <cstring>

#include "host/link.h"
#include "hostmap.h"
#include "layer_ops.h"
#include "messages.h"
#include "notify.h"
#include "view_trace.h"
#include "viewcalls.h"

namespace tmpl {
namespace {

// --- ranges ----------------------------------------------------------------------

int32_t FirstOnDemand(const ViewDescriptor& d) {
  // Composites sit in consecutive index ranges (header, detail, hierarchy, then on demand), so the
  // first on-demand index is the sum of the three fixed counts: with 1 header, 2 detail and 0
  // hierarchy entries, on-demand composites start at 3.
  return d.headerComposites + d.detailComposites + d.hierarchyComposites;
}

const CompositeEntry& Entry(const ViewInstance* v, int32_t c) { return v->desc->composites[c]; }

// The on-demand marker of c (the caller checks IsOnDemand first).
int32_t& Marker(ViewInstance* v, int32_t c) {
  // onDemandOpened holds on-demand entries only, counted from FirstOnDemand: with on-demand
  // starting at 3, composite 5 uses marker 2. A fixed composite would give a negative index.
  return v->onDemandOpened[c - FirstOnDemand(*v->desc)];
}

// Valid indices run from 0 to CompositeCount - 1 and cover every kind.
bool InList(const ViewInstance* v, int32_t c) { return c >= 0 && c < CompositeCount(*v->desc); }

intptr_t NotifyContext(ViewInstance* v, int32_t c) {
  // The address of the slot's own context entry is the notice context; CompositeNotify reads it
  // back as a CompositeNotifyContext to find the owner and index.
  return reinterpret_cast<intptr_t>(&v->cmpNotifyContext[c]);
}

TextArg ViewNameText(const ViewInstance* v) { return TextArg::Number(v->desc->textBase + 1); }

// The link a composite is opened on: the instance's link, or the
// session's system-database link when the entry asks for it.
host::Status CompositeLink(ViewInstance* v, int32_t c, uint16_t* link) {
  *link = v->wLinkNo;
  // A zero systemLink keeps the instance's link. When the system link cannot be had, *link still
  // holds the instance's link, but the error is returned.
  if (Entry(v, c).systemLink == 0) return host::VIEW_OK;
  host::LinkId system = 0;
  const host::Status s = host::lnkSystem(v->hpib, &system);
  if (host::isError(s)) return s;
  *link = system;
  return host::VIEW_OK;
}

// Subscribes (flags 0) or unsubscribes (flags 1) CompositeNotify on slot c.
host::Status Subscription(ViewInstance* v, int32_t c, int32_t flags) {
  // The same call serves both directions; only `flags` tells them apart.
  return viewExtendedInstanceNotify(v->composites[c], CompositeNotify, NotifyContext(v, c), flags);
}

// Posts the message of a failed stub question (step 9 of the open).
void ReportStubFailure(ViewInstance* v, int32_t c, host::Status s) {
  // VIEW_SKIP posts nothing; a load failure names the composite's view, and the other two messages
  // name this view.
  if (s == host::VIEW_CANNOT_LOAD) ErrorCannotLoad(v, Entry(v, c).viewId);
  else if (s == host::VIEW_COMPOSE_REFUSED)
    PostTemplateMessage(v->hpib, kMsgCompositeRefused, ViewNameText(v));
  else if (s != host::VIEW_SKIP) PostTemplateMessage(v->hpib, kMsgCompositeFailed, ViewNameText(v));
}

int32_t Key0Segments(const ViewDescriptor& d) {
  // A view without keys answers 0 segments.
  return d.keyCount > 0 ? d.keys[0].segmentCount : 0;
}

}  // namespace

// --- ranges and kinds --------------------------------------------------------------

int32_t CompositeKind(const ViewInstance* v, int32_t c) {
  const ViewDescriptor& d = *v->desc;
  // Each range is tested in turn after subtracting the ones before it. With 1 header, 2 detail, 0
  // hierarchy and 2 on-demand entries, c=0 is header, 1 and 2 detail, 3 and 4 on demand, and 5
  // none.
  if (c < d.headerComposites) return kCmpKindHeader;  // also c < 0
  c -= d.headerComposites;
  if (c < d.detailComposites) return kCmpKindDetail;
  c -= d.detailComposites;
  if (c < d.hierarchyComposites) return kCmpKindHierarchy;
  c -= d.hierarchyComposites;
  if (c < d.onDemandComposites) return kCmpKindOnDemand;
  return kCmpKindNone;
}

bool IsOnDemand(const ViewInstance* v, int32_t c) {
  // Fixed composites (header, detail, hierarchy) are never opened or closed here; only this range
  // is.
  return c >= FirstOnDemand(*v->desc) && c < CompositeCount(*v->desc);
}

bool OnDemandChecked(const ViewInstance* v, int32_t c) {
  if (IsOnDemand(v, c)) return true;
  // The trace names the bound that failed: below zero, among the fixed composites, or past the
  // end.
  if (c < 0) TMPL_TRACE_CHECK(v, "c>=0");
  else if (c < FirstOnDemand(*v->desc))
    TMPL_TRACE_CHECK(v, "c>=HDR_CMP_COUNT+DTL_CMP_COUNT+HCHY_CMP_COUNT");
  else TMPL_TRACE_CHECK(v, "c<CMP_COUNT+MAN_CMP_COUNT");
  return false;
}

// --- loading and the template questions ----------------------------------------------

host::Status LoadOneView(ViewInstance* v, int32_t c) {
  if (!InList(v, c)) return host::HOST_BAD_ARGUMENT;
  // A slot that already holds a plug-in is kept as it is, so repeated calls load once.
  if (v->composites[c].rvh != nullptr) return host::VIEW_OK;
  const CompositeEntry& e = Entry(v, c);
  host::RvHandle rvh = 0;
  const host::Status s = host::rvLoad(v->hpib, host::viewIdFromText(e.viewId), &rvh);
  // Any failure, including a success that returned no handle, is reported as cannot load; a handle
  // returned alongside a failure is released first.
  if (s != host::VIEW_OK || rvh == 0) {
    if (rvh != 0) host::rvRelease(rvh);
    ErrorCannotLoad(v, e.viewId);
    return host::VIEW_CANNOT_LOAD;
  }
  v->composites[c].rvh = SlotHandle(rvh);
  return host::VIEW_OK;
}

host::Status GetTemplateVersion(ViewInstance* v, int32_t c, char version[3],
                                unsigned char date[5]) {
  // The defaults are written before any check, so the caller always gets defined bytes, even for a
  // bad index or an unloaded plug-in.
  std::memcpy(version, kTemplateVersionDefault, 3);
  std::memset(date, 0, 5);
  if (!InList(v, c)) return host::VIEW_OK;
  if (v->composites[c].rvh == nullptr) {
    // Asked before the plug-in was loaded: the default answers.
    TMPL_TRACE_CHECK(v, "view->rvh!=NULL");
    return host::VIEW_OK;
  }
  const host::Status s = host::rvTemplateVersion(RvhOf(v->composites[c]), version, date);
  // VIEW_NOT_SUPPORTED counts as success so the open can go on; other errors are passed up.
  if (host::isError(s) && s != host::VIEW_NOT_SUPPORTED) return s;
  return host::VIEW_OK;
}

host::Status IsGenStub(ViewInstance* v, int32_t c, int32_t* out) {
  *out = 0;
  if (!InList(v, c)) return host::HOST_BAD_ARGUMENT;
  // Names are 10 characters and descriptions 32; the rest is headroom.
  char name[16] = {};
  char description[64] = {};
  host::Status s = viewExtendedName(v->composites[c], kFieldTemplateName, name, description);
  // A composite that cannot name its template is never the stub: *out stays 0.
  if (s == host::VIEW_NOT_SUPPORTED) return host::VIEW_OK;  // cannot be the stub
  if (!host::isError(s) && std::memcmp(name, kGenStubName, 10) == 0) *out = 1;
  // Non-error statuses from the name call are returned as they are, for the caller to merge.
  return s;
}

// --- opening on demand ---------------------------------------------------------------

host::Status OpenComposite(ViewInstance* v, int32_t c) {
  if (!IsOnDemand(v, c)) return host::VIEW_OK;
  if (v->composites[c].view != nullptr) return host::VIEW_OK;
  // Passed-on open flags lose the read-ahead size and the no-pass bits; otherwise the composite
  // gets no flags from this instance.
  const int32_t flags =
      v->passOpenFlags ? (v->openFlags & ~(kOpenReadAheadSizeMask | kOpenNoPassFlags)) : 0;
  return OpenCompositeView(v, c, flags, nullptr, 0);
}

host::Status OpenCompositeView(ViewInstance* v, int32_t c, int32_t flags, const void* data,
                               int32_t length) {
  // Step 1: on-demand composites only.
  if (!OnDemandChecked(v, c)) return host::VIEW_OK;
  const CompositeEntry& e = Entry(v, c);
  // Step 2: entries opened through the runtime's open-by-ID call.
  if (e.options & kCmpOpenById) return AddComposite(v, c);
  // Step 3: already open.
  CompositeSlot& slot = v->composites[c];
  if (slot.view != nullptr) return host::VIEW_OK;
  // Step 4: the plug-in.
  host::Status s = TMPL_TRACED(v, "LoadOneView (lpv, c)", LoadOneView(v, c));
  // A failed load has already been reported by LoadOneView.
  if (host::isError(s)) return s;
  // Step 5: link and open flags.
  uint16_t link = 0;
  s = CompositeLink(v, c, &link);
  if (host::isError(s)) {
    // From here on the plug-in is loaded, so each early failure releases it before returning.
    FreeCompositeHandle(v, c);
    return s;
  }
  // The entry's own open flags are always added, whether or not the instance's flags were passed
  // on.
  flags |= static_cast<int32_t>(e.openFlags);
  // Step 6: which open the composite's template understands.
  char version[3];
  unsigned char date[5];
  s = GetTemplateVersion(v, c, version, date);
  if (host::isError(s)) {
    FreeCompositeHandle(v, c);
    return s;
  }
  // Step 7: the open.
  const bool withData = data != nullptr && length > 0;
  // Templates whose 3-byte version compares at or above kTemplateVersionInstanceOpen, or any open
  // with data, take the instance open; older templates get the plain open, which passes neither
  // flags nor data.
  if (std::memcmp(version, kTemplateVersionInstanceOpen, 3) >= 0 || withData)
    s = TMPL_TRACED(v,
                    "viewExtendedInstanceOpen (&lpv->composites[c], lpv->hpib, wLinkNo, flags, "
                    "lpData, lLength)",
                    viewExtendedInstanceOpen(&slot, v->hpib, link, flags, withData ? data : nullptr,
                                             withData ? length : 0));
  else
    s = TMPL_TRACED(v, "viewExtendedOpen (&lpv->composites[c], lpv->hpib, wLinkNo)",
                    viewExtendedOpen(&slot, v->hpib, link));
  // An open that claims success but leaves no view is answered HOST_PLUGIN_FAULT; the slot is
  // cleared and the plug-in released.
  if (host::isError(s) || slot.view == nullptr) {
    slot.view = nullptr;
    FreeCompositeHandle(v, c);
    return host::isError(s) ? s : host::HOST_PLUGIN_FAULT;
  }
  // Step 8: this instance holds it now.
  Marker(v, c) = 1;
  // Step 9: the generator stub question; a failure undoes the open.
  host::Status stub = IsGenStub(v, c, &v->stubFlags[c]);
  // With the marker already set, CloseComposite closes the view and releases the plug-in, so a
  // failed stub question leaves the slot empty.
  s = host::mergeStatus(s, stub);
  if (host::isError(s)) {
    ReportStubFailure(v, c, s);
    CloseComposite(v, c);
    return s;
  }
  // Step 10: the subscription, when the entry asks for it.
  if (e.options & kCmpSubscribe) s = host::mergeStatus(s, Subscription(v, c, kNotifySubscribe));
  // A failed subscription is merged into the answer, but the view stays open.
  return s;
}

host::Status AddComposite(ViewInstance* v, int32_t c) {
  // The runtime loads and opens in one call and returns both handles, so no LoadOneView, version
  // question or stub question happens here.
  if (!IsOnDemand(v, c)) return host::VIEW_OK;
  CompositeSlot& slot = v->composites[c];
  if (slot.view != nullptr) return host::VIEW_OK;
  const CompositeEntry& e = Entry(v, c);
  uint16_t link = 0;
  host::Status s = CompositeLink(v, c, &link);
  if (host::isError(s)) return s;
  const int32_t flags =
      (v->passOpenFlags ? (v->openFlags & ~(kOpenReadAheadSizeMask | kOpenNoPassFlags)) : 0) |
      static_cast<int32_t>(e.openFlags);
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  s = host::viewOpenById(v->hpib, host::viewIdFromText(e.viewId), link, flags, nullptr, 0, &rvh,
                         &view);
  if (host::isError(s) || view == 0) {
    // On failure neither handle is kept; the runtime returned no view to close.
    slot.rvh = slot.view = nullptr;
    return host::isError(s) ? s : host::HOST_PLUGIN_FAULT;
  }
  slot.rvh = SlotHandle(rvh);
  slot.view = SlotHandle(view);
  Marker(v, c) = 1;
  if (e.options & kCmpSubscribe) s = host::mergeStatus(s, Subscription(v, c, kNotifySubscribe));
  return s;
}

// --- closing and releasing -------------------------------------------------------------

void CloseComposite(ViewInstance* v, int32_t c) {
  if (!IsOnDemand(v, c)) return;
  const CompositeEntry& e = Entry(v, c);
  CompositeSlot& slot = v->composites[c];
  // Only a view this instance opened is closed; with the marker at 0 the plug-in alone, if loaded,
  // is released below.
  if (Marker(v, c) != 0) {
    // Entries opened by ID are closed through viewClose, which also drops their plug-in reference.
    if (e.options & kCmpOpenById) {
      CloseCompositeView(v, c);
      return;
    }
    if (e.options & kCmpSubscribe) Subscription(v, c, kNotifyUnsubscribe);
    viewExtendedClose(slot);
    slot.view = nullptr;
    Marker(v, c) = 0;
    v->stubFlags[c] = 0;
  }
  // Also frees a plug-in left loaded by an open that never produced a view.
  if (slot.rvh != nullptr && slot.view == nullptr) FreeCompositeHandle(v, c);
}

void CloseCompositeView(ViewInstance* v, int32_t c) {
  // Views not opened by this instance are left alone.
  if (!IsOnDemand(v, c) || Marker(v, c) == 0) return;
  CompositeSlot& slot = v->composites[c];
  if (Entry(v, c).options & kCmpSubscribe) Subscription(v, c, kNotifyUnsubscribe);
  // The instance holds the plug-in it was opened by ID with; closing it
  // releases that reference, so rvh needs no release of its own.
  host::viewClose(RvhOf(slot), ViewOf(slot));
  slot.rvh = slot.view = nullptr;
  Marker(v, c) = 0;
  v->stubFlags[c] = 0;
}

void FreeCompositeHandle(ViewInstance* v, int32_t c) {
  // A slot without a plug-in needs nothing; calling this twice is harmless.
  if (!InList(v, c)) return;
  CompositeSlot& slot = v->composites[c];
  if (slot.rvh == nullptr) return;
  host::rvRelease(RvhOf(slot));
  slot.rvh = nullptr;
}

void CloseComposites(ViewInstance* v) {
  const int32_t count = CompositeCount(*v->desc);
  // On-demand composites are closed; fixed ones, handed over by their owners, are only detached
  // and never closed here.
  for (int32_t c = FirstOnDemand(*v->desc); c < count; ++c) CloseComposite(v, c);
  for (int32_t c = 0; c < FirstOnDemand(*v->desc) && c < count; ++c) DetachComposite(v, c);
}

// --- handed-over composites ----------------------------------------------------------

host::Status AttachComposite(ViewInstance* v, int32_t c, host::RvHandle rvh,
                             host::ViewHandle view) {
  // Only fixed slots can be handed over; on-demand ones are opened by the instance itself.
  if (!InList(v, c) || IsOnDemand(v, c)) return host::HOST_BAD_ARGUMENT;
  DetachComposite(v, c);
  v->stubFlags[c] = 0;
  // A zero view just empties the slot, after any earlier composite was detached.
  if (view == 0) return host::VIEW_OK;
  v->composites[c].rvh = SlotHandle(rvh);
  v->composites[c].view = SlotHandle(view);
  // Always subscribed, whatever the entry's options say: the composite is
  // its owner's, and only this notice tells the instance it was closed.
  return Subscription(v, c, kNotifySubscribe);
}

void DetachComposite(ViewInstance* v, int32_t c) {
  if (!InList(v, c) || IsOnDemand(v, c)) return;
  CompositeSlot& slot = v->composites[c];
  // Unsubscribes only when a view was attached, mirroring AttachComposite's subscription.
  if (slot.view != nullptr) Subscription(v, c, kNotifyUnsubscribe);
  slot.rvh = slot.view = nullptr;
}

int16_t CompositeNotify(intptr_t context, int32_t reason, uint32_t, intptr_t info, intptr_t extra,
                        intptr_t, intptr_t) {
  const auto* ctx = reinterpret_cast<const CompositeNotifyContext*>(context);
  // A null context, or an owner whose magic no longer matches or whose index is out of range, is
  // ignored and answered OK.
  if (ctx == nullptr) return host::VIEW_OK;
  ViewInstance* v = ctx->owner;
  const int32_t c = ctx->index;
  if (v == nullptr || v->magic != kInstanceMagic || !InList(v, c)) return host::VIEW_OK;
  TraceNotification(v, "NOTIFIED", reason, info, extra, context);
  if (reason != host::INSTANCE_CLOSING) return host::VIEW_OK;
  // Handed-over composites and unopened on-demand slots forget their handles so nothing later uses
  // the closing view; slots this instance opened keep theirs for CloseComposite to close.
  if (!IsOnDemand(v, c) || Marker(v, c) == 0)
    v->composites[c].rvh = v->composites[c].view = nullptr;
  return host::VIEW_OK;
}

// --- operations ------------------------------------------------------------------------

host::Status genCompose(ViewInstance* v, const host::CompositeHandle* list) {
  host::Status s = host::VIEW_OK;
  // A view without composites has nothing to compose and answers the mapped OK.
  if (!InList(v, 0)) return mapViewError(host::OP_COMPOSE, s);
  const host::CompositeHandle none{0, 0};
  // Without a list the first handles are zero, so AttachComposite only detaches what slot 0 held.
  const host::CompositeHandle& first = list != nullptr ? list[0] : none;
  const int32_t kind = CompositeKind(v, 0);
  if (kind == kCmpKindDetail) {
    // A header view takes its detail.
    s = AttachComposite(v, 0, first.rvh, first.view);
    if (v->composites[0].view != nullptr)
      s = host::mergeStatus(s, IsGenStub(v, 0, &v->stubFlags[0]));
  } else if (kind == kCmpKindHeader && LayerOf(v).composeTakesHeader) {
    // A detail view takes its header.
    s = AttachComposite(v, 0, first.rvh, first.view);
  }
  return mapViewError(host::OP_COMPOSE, s);
}

host::Status genComposites(const ViewDescriptor& d, char* buffer, uint16_t* answer) {
  if (answer == nullptr) return host::VIEW_BAD_SIZE;
  // Only a view with exactly one header or detail composite names one; any other view answers 0.
  const bool composed = (d.flags & kViewNoComposites) == 0 && d.composites != nullptr &&
                        d.headerComposites + d.detailComposites == 1;
  if (!composed) {
    *answer = 0;
    return host::VIEW_OK;
  }
  constexpr uint16_t kIdBytes = sizeof d.composites[0].viewId;  // six characters and a NUL
  // A null buffer asks for the size: the answer is the byte count of the view id field.
  if (buffer == nullptr) {
    *answer = kIdBytes;
    return host::VIEW_OK;
  }
  *answer = 1;
  std::memcpy(buffer, d.composites[0].viewId, kIdBytes);
  // The last byte is forced to NUL, so the id ends even if the stored field did not.
  buffer[kIdBytes - 1] = '\0';
  return host::VIEW_OK;
}

host::Status genInstanceInfo(ViewInstance* v, int32_t flags, int32_t* words, int32_t* count) {
  if (words == nullptr || count == nullptr) return host::VIEW_BAD_SIZE;
  // A layer's own answer replaces the default of key 0's segment count.
  if (const auto layered = LayerOf(v).instanceInfo) return layered(v, flags, words, count);
  words[0] = Key0Segments(*v->desc);
  *count = 1;
  return host::VIEW_OK;
}

host::Status OpComposites(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  return genComposites(d, static_cast<char*>(r->lpArg1), static_cast<uint16_t*>(r->lpArg2));
}

host::Status OpCompose(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  const auto* list = static_cast<const host::CompositeHandle*>(r->lpArg1);
  // The handle list counts only when lParam is positive; otherwise genCompose sees none.
  return genCompose(v, r->lParam > 0 ? list : nullptr);
}

host::Status OpInstanceInfo(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genInstanceInfo(v, r->lField, static_cast<int32_t*>(r->lpArg1),
                         static_cast<int32_t*>(r->lpArg2));
}

}  // namespace tmpl
