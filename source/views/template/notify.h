// Notifications: the instance's subscriber list, firing, and the three
// change notifiers run by rotoEntry after value and attribute operations.
//
// Subscribers are called in the order of subscription. A callback may call
// back into the instance, subscribe or unsubscribe (itself or another
// subscriber) while it is being notified: a node removed during firing is
// marked dead and unlinked when the outermost firing on the instance ends,
// and a node added during firing is first called by the next firing.
#ifndef TEMPLATE_NOTIFY_H
#define TEMPLATE_NOTIFY_H

#include <cstdint>

#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Subscription actions: the low two bits of InstanceNotify's flags.
inline constexpr int32_t kNotifySubscribe = 0;
inline constexpr int32_t kNotifyUnsubscribe = 1;

// Operation -10001 (lpv, callback lpArg1, context lpArg2, flags lField):
// flags & 3 == 0 subscribes, 1 unsubscribes, 2 and 3 do nothing (0).
// Returns the action's status.
host::Status genInstanceNotify(ViewInstance* v, host::NotifyCallback cb, intptr_t context,
                               int32_t flags);

// Appends a subscriber; the same pair may be added twice and is then called
// twice. Answers HOST_BAD_ARGUMENT for a null callback (nothing added), and
// on allocation failure posts message 32703 with text 22719 and answers
// VIEW_NO_MEMORY.
host::Status AddNotify(ViewInstance* v, host::NotifyCallback cb, intptr_t context);

// Removes the first live subscriber with this callback and context (marks
// it dead while the list is being fired). 0 also when none matches.
host::Status RemoveNotify(ViewInstance* v, host::NotifyCallback cb, intptr_t context);

// Frees every subscriber node and leaves the list empty. Returns 0.
host::Status FreeNotifies(ViewInstance* v);

// True when the instance has at least one live subscriber.
bool HasSubscribers(const ViewInstance* v);

// Calls every live subscriber present when the firing starts with
// (context, reason, view ID, info, extra, hostView, hostView). Each answer
// is mapped for the current operation and merged: a non-zero answer
// replaces a result of 0, negative or 10. Every subscriber is called, also
// after an error. Returns the merged result.
host::Status NotifyFire(ViewInstance* v, int32_t reason, intptr_t info, intptr_t extra);

// FIELD_VALUE (field, size) for each view field whose bytes differ from the
// snapshot images, in field-number order; stops at the first error.
host::Status NotifyValues(ViewInstance* v);

// FIELD_ATTRIBUTES (field, word) for each field whose attribute word
// differs from the snapshot in a bit other than 0x1, in list order; merges
// eValidation first; stops at the first error.
host::Status NotifyAttribs(ViewInstance* v);

// For each field with a presentation-change word: bit 0 FIELD_ATTRIBUTES,
// bit 1 FIELD_PRESENTATION; stops at the first error. 0 at once when no
// word is set.
host::Status NotifyPresentation(ViewInstance* v);

}  // namespace tmpl

#endif  // TEMPLATE_NOTIFY_H
