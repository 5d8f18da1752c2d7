// Composite views: the other views an instance holds, how they are loaded,
// opened on demand, attached, closed and forgotten, and the two operations
// that describe a view's composition (Composites, op 2, and InstanceInfo,
// op -10003).
//
// Composite c is the position of an entry in the view's composite list
// (descriptor.h), ordered header, detail, hierarchy, then on demand. The
// instance keeps one slot {rvh, view} per composite (runtime handles, 0
// when not loaded / not open), a stub flag, the notification context
// {instance, c}, and for each on-demand composite a marker set while this
// instance holds it open by its own doing.
//
// A slot's life: empty -> loaded (rvh, LoadOneView) -> open (view; marker
// when opened on demand) -> closed (view 0) -> released (rvh 0). A
// composite handed over by the caller (Compose) fills its slot without a
// marker: the instance never closes it, subscribes CompositeNotify on it so
// that it forgets the composite when its owner closes it, and unsubscribes
// when it detaches it or closes itself. On-demand composites stay open
// until CloseComposites, which runs when the instance closes and when its
// open fails.
#ifndef TEMPLATE_COMPOSITES_H
#define TEMPLATE_COMPOSITES_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Composite options (CompositeEntry.options).
inline constexpr uint32_t kCmpSubscribe = 0x1;  // subscribe CompositeNotify when opened on demand
inline constexpr uint32_t kCmpOpenById = 0x2;   // open through the runtime's open-by-ID call

// Kinds answered by CompositeKind.
inline constexpr int32_t kCmpKindHeader = 0;
inline constexpr int32_t kCmpKindDetail = 1;
inline constexpr int32_t kCmpKindHierarchy = 3;
inline constexpr int32_t kCmpKindOnDemand = 5;
inline constexpr int32_t kCmpKindNone = -1;

// The template version a composite is assumed to have when its plug-in
// does not say, and the first version opened with InstanceOpen.
inline constexpr char kTemplateVersionDefault[4] = "41A";
inline constexpr char kTemplateVersionInstanceOpen[4] = "42A";

// Pseudo-field that names a view's template; a composite whose name starts
// with kGenStubName is the generator stub.
inline constexpr int32_t kFieldTemplateName = 999999998;
inline constexpr char kGenStubName[11] = "CA-GENSTUB";

// 0 for c below 0 or in the header range, 1 in the detail range, 3 in the
// hierarchy range, 5 in the on-demand range, -1 beyond the list.
int32_t CompositeKind(const ViewInstance* v, int32_t c);

// True when c is in the on-demand range.
bool IsOnDemand(const ViewInstance* v, int32_t c);

// IsOnDemand, with the bound c misses traced as a failed check for a view
// that traces (view_trace.h).
bool OnDemandChecked(const ViewInstance* v, int32_t c);

// Loads the plug-in of composite c through the runtime's load-by-ID call
// when the slot has none yet. Returns 0, or 100 after message 32709 naming
// the composite's view ID when the runtime cannot load it (the slot stays
// empty; the runtime posts its own message saying why).
host::Status LoadOneView(ViewInstance* v, int32_t c);

// Presets version to "41A" and date to zeros, then asks the runtime for
// the template version and date of the plug-in loaded in slot c. 0 when
// the plug-in is not loaded or does not answer (103: the preset stays);
// the runtime's error otherwise.
host::Status GetTemplateVersion(ViewInstance* v, int32_t c, char version[3], unsigned char date[5]);

// Asks composite c for the name of pseudo-field 999999998; *out becomes 1
// when its first 10 characters are "CA-GENSTUB", else 0. A composite that
// does not answer the question (103) is no stub: 0 with *out 0. Other
// statuses are returned as they came.
host::Status IsGenStub(ViewInstance* v, int32_t c, int32_t* out);

// Opens on-demand composite c unless it is open already, with the
// instance's open flags when passOpenFlags is set (less bits 0x3F and
// 0x800) or with 0. Any other c: 0 and nothing happens. Returns the
// status of OpenCompositeView.
host::Status OpenComposite(ViewInstance* v, int32_t c);

// The open itself, for on-demand c (others: 0, nothing done): loads the
// plug-in, chooses the link (the session's system link when the entry asks
// for it), opens with InstanceOpen when the composite's template is "42A"
// or later or open data is given, else with plain Open; sets the marker;
// asks IsGenStub and, when the entry's options have bit 0, subscribes
// CompositeNotify. Returns the merged status. On failure the slot is left
// empty and the plug-in released; a failed stub question posts 32709
// (100), 32711 (101 and any other error) or 32712 (102) and closes the
// composite again.
host::Status OpenCompositeView(ViewInstance* v, int32_t c, int32_t flags, const void* data,
                               int32_t length);

// Opens on-demand c through the runtime's open-by-ID call (entries with
// option bit 1). On failure both handles are 0. Returns the status.
host::Status AddComposite(ViewInstance* v, int32_t c);

// Closes on-demand composite c if this instance opened it, then releases
// a plug-in left loaded without an instance. Any other c: nothing.
void CloseComposite(ViewInstance* v, int32_t c);

// Closes an open-by-ID composite (option bit 1) that this instance opened.
void CloseCompositeView(ViewInstance* v, int32_t c);

// Releases the plug-in of slot c when one is loaded.
void FreeCompositeHandle(ViewInstance* v, int32_t c);

// Runs at close and when an open fails: CloseComposite for every on-demand
// composite in ascending order, then detaches every composite handed over
// by the caller (unsubscribed, never closed).
void CloseComposites(ViewInstance* v);

// Puts the caller's composite {rvh, view} into slot c (below the on-demand
// range) and subscribes CompositeNotify on it; a composite attached before
// is unsubscribed first. A view of 0 detaches and answers 0. Returns the
// subscription's status (the composite stays attached also on an error:
// the caller decides).
host::Status AttachComposite(ViewInstance* v, int32_t c, host::RvHandle rvh, host::ViewHandle view);

// Unsubscribes from the composite handed over in slot c and empties the
// slot. The composite itself stays open: it is its owner's.
void DetachComposite(ViewInstance* v, int32_t c);

// The callback subscribed on composites. `context` points at the
// instance's cmpNotifyContext entry of the composite. On INSTANCE_CLOSING
// of a composite the instance did not open on demand, both handles of the
// slot become 0, so the instance stops using a composite its owner closed.
// Every other notification is ignored. Returns 0.
int16_t CompositeNotify(intptr_t context, int32_t reason, uint32_t viewId, intptr_t info,
                        intptr_t extra, intptr_t hostView, intptr_t hostView2);

// Operation 3 (instance, list lpArg1 of lParam composite handles): when
// composite 0 is a detail, attaches the list's first entry to it (a null
// view detaches) and asks whether it is the generator stub; a detail view
// attaches the entry as its header (composite 0 of header kind) the same
// way. Other kinds are accepted without action. The status is mapped for
// operation 3. The header and detail layers add their key checks on top of
// the attachment.
host::Status genCompose(ViewInstance* v, const host::CompositeHandle* list);

// Operation 2, no instance: a view composed with exactly one other view
// (one header or one detail composite) writes, when buffer is null, the
// size it needs (7: a six-character view ID and its NUL) to *answer;
// otherwise it writes the count 1 to *answer and the 7 bytes of the view
// ID to buffer. Any other view writes 0 in both cases. VIEW_BAD_SIZE for a
// null answer (nothing written).
host::Status genComposites(const ViewDescriptor& d, char* buffer, uint16_t* answer);

// Operation -10003 (instance, flags lField, words lpArg1, count lpArg2):
// the layer's answer (layer_ops.h instanceInfo: header views 1 word, 0x20
// OR the segment count of key 0; detail views 1201 and, with flag bit 0
// and an attached header, the header's words from the second word on
// (count = header's count + 1; the header's error is returned at once);
// process views 0x40); any other view the segment count of key 0, count 1.
// VIEW_BAD_SIZE for a null words or count.
host::Status genInstanceInfo(ViewInstance* v, int32_t flags, int32_t* words, int32_t* count);

// Adapters from the request record for the operation table.
host::Status OpComposites(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                          int32_t size);
host::Status OpCompose(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size);
host::Status OpInstanceInfo(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                            int32_t size);

}  // namespace tmpl

#endif  // TEMPLATE_COMPOSITES_H
