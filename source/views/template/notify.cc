// Notifications (notify.h).
#include "notify.h"

#include <cstring>

#include "host/alloc.h"
#include "host/session.h"
#include "hostmap.h"
#include "messages.h"
#include "view_trace.h"

namespace tmpl {
namespace {

// Unlinks and frees every dead node; keeps the tail pointer right.
void SweepDead(ViewInstance* v) {
  // `link` always points at the pointer that holds the current node. Because of this, unlinking
  // the head and unlinking a middle node are the same step.
  NotifyNode** link = &v->subscribers;
  // The tail is reset and then moved past each node that is kept. If every node is dead, it ends
  // pointing at `subscribers` again, which is the empty-list form.
  v->subscriberTail = &v->subscribers;
  while (NotifyNode* n = *link) {
    if (n->dead) {
      *link = n->next;
      host::memFree(n);
    } else {
      v->subscriberTail = &n->next;
      link = &n->next;
    }
  }
  // All dead nodes are gone. With the count at zero, `NotifyFire` does not sweep again until
  // `RemoveNotify` or `FreeNotifies` mark more nodes.
  v->deadNodes = 0;
}

// Fires one reason and merges the answer into `result`; true when the
// result now is an error (the change notifiers stop there).
bool FireMerge(ViewInstance* v, int32_t reason, intptr_t info, intptr_t extra,
               host::Status* result) {
  *result = host::mergeStatus(*result, NotifyFire(v, reason, info, extra));
  // The answer is merged before the check, so the error that stops a change notifier is still part
  // of the result it returns.
  return host::isError(*result);
}

// Merges eValidation into `result`; true when the result is an error.
bool MergeValidation(ViewInstance* v, host::Status* result) {
  *result = host::mergeStatus(*result, v->call.eValidation);
  // `eValidation` is read but not cleared. Every call in a notifier loop merges the same stored
  // value, and an error stops the loop before any callback.
  return host::isError(*result);
}

}  // namespace

host::Status genInstanceNotify(ViewInstance* v, host::NotifyCallback cb, intptr_t context,
                               int32_t flags) {
  // Only the low two bits count. For example, flags 5 gives 1 and unsubscribes, while 2 and 3
  // return `VIEW_OK` without touching the list.
  switch (flags & 3) {
    case kNotifySubscribe: return AddNotify(v, cb, context);
    case kNotifyUnsubscribe: return RemoveNotify(v, cb, context);
    default: return host::VIEW_OK;
  }
}

host::Status AddNotify(ViewInstance* v, host::NotifyCallback cb, intptr_t context) {
  // A null callback is rejected before allocating, so no node is made and no message is posted.
  if (cb == nullptr) return host::HOST_BAD_ARGUMENT;
  auto* n = static_cast<NotifyNode*>(host::memAlloc(sizeof(NotifyNode)));
  if (n == nullptr) {
    // The list is left unchanged, so later firings go on exactly as before.
    ErrorNoMemory(v, TextArg::Number(kTextSubscribe));
    return host::VIEW_NO_MEMORY;
  }
  n->next = nullptr;
  n->callback = cb;
  n->context = context;
  n->dead = 0;
  *v->subscriberTail = n;
  v->subscriberTail = &n->next;
  return host::VIEW_OK;
}

host::Status RemoveNotify(ViewInstance* v, host::NotifyCallback cb, intptr_t context) {
  // The walk goes through the link pointer, so removing a node can rewrite whichever pointer held
  // it.
  for (NotifyNode** link = &v->subscribers; *link != nullptr; link = &(*link)->next) {
    NotifyNode* n = *link;
    // Dead nodes are skipped, so a second unsubscribe of a duplicate pair within one firing marks
    // the next live copy rather than the same one again.
    if (n->dead || n->callback != cb || n->context != context) continue;
    // While firing, `NotifyFire` still walks through `n->next`, and freeing `n` would leave that
    // walk dangling. The node is marked instead, and the outermost firing's end sweeps it.
    if (v->firing > 0) {
      n->dead = 1;
      ++v->deadNodes;
    } else {
      *link = n->next;
      // If the removed node was the last one, the tail pointed into freed memory. It is pulled
      // back to the link that now ends the list.
      if (v->subscriberTail == &n->next) v->subscriberTail = link;
      host::memFree(n);
    }
    // Only the first match is removed. A pair subscribed twice needs two unsubscribes.
    break;
  }
  return host::VIEW_OK;
}

host::Status FreeNotifies(ViewInstance* v) {
  if (v->firing > 0) {
    // Inside a firing: the walk still holds nodes; mark them and let the
    // firing's end free them.
    for (NotifyNode* n = v->subscribers; n != nullptr; n = n->next) {
      // Only newly marked nodes are counted. Nodes already dead were counted when `RemoveNotify`
      // marked them.
      if (!n->dead) ++v->deadNodes;
      n->dead = 1;
    }
    return host::VIEW_OK;
  }
  NotifyNode* n = v->subscribers;
  while (n != nullptr) {
    NotifyNode* next = n->next;
    host::memFree(n);
    n = next;
  }
  v->subscribers = nullptr;
  v->subscriberTail = &v->subscribers;
  v->deadNodes = 0;
  return host::VIEW_OK;
}

// Dead nodes count as absent, so after every subscriber leaves in mid-firing, the change notifiers
// return at once.
bool HasSubscribers(const ViewInstance* v) {
  for (const NotifyNode* n = v->subscribers; n != nullptr; n = n->next)
    if (!n->dead) return true;
  return false;
}

host::Status NotifyFire(ViewInstance* v, int32_t reason, intptr_t info, intptr_t extra) {
  // Only the nodes present now are called: count them before the first
  // callback can append more. Nodes are never unlinked while firing > 0.
  int32_t count = 0;
  // The count includes dead nodes. They stay linked while `firing` is above zero, so stepping
  // `count` times along `next` reaches exactly the nodes present now. For example, with A and B
  // subscribed, if A subscribes C, the count stays 2 and C waits for the next firing.
  for (NotifyNode* n = v->subscribers; n != nullptr; n = n->next) ++count;
  if (count == 0) return host::VIEW_OK;

  // When the flag is set, the session's nesting is raised around each callback and lowered right
  // after, so every callback is bracketed by one balanced pair.
  const bool nesting = (v->desc->flags & kViewSaveNesting) != 0;
  host::Status result = host::VIEW_OK;
  // The firing count is raised before the first callback, so nested `RemoveNotify` and
  // `FreeNotifies` calls mark nodes instead of freeing them. A nested `NotifyFire` raises it
  // further.
  ++v->firing;
  NotifyNode* n = v->subscribers;
  for (int32_t i = 0; i < count; ++i, n = n->next) {
    if (n->dead) continue;
    TraceNotification(v, "NOTIFICATION FROM", reason, info, extra, n->context);
    if (nesting) host::sessionNesting(v->hpib, 1);
    host::Status answer =
        n->callback(n->context, reason, v->viewId, info, extra, v->hostView, v->hostView);
    if (nesting) host::sessionNesting(v->hpib, -1);
    // Each answer is mapped for the current operation before the merge. The loop never breaks, so
    // later subscribers are called even after an error.
    result = host::mergeStatus(result, TMPL_TRACED(v,
                                                   "rvMapViewErrorToExtended((" TMPL_CURRENT_OP_TEXT
                                                   "),(NotifyCallback (lpv, reason, info, extra)))",
                                                   mapViewError(CurrentOp(v), answer)));
  }
  // An inner firing only returns the count to the outer level, so only the outermost firing can
  // sweep, and only when something was marked.
  if (--v->firing == 0 && v->deadNodes > 0) SweepDead(v);
  return result;
}

host::Status NotifyValues(ViewInstance* v) {
  if (!HasSubscribers(v)) return host::VIEW_OK;
  const ViewDescriptor& d = *v->desc;
  host::Status result = host::VIEW_OK;
  for (int32_t n = 1; n <= d.fieldCount; ++n) {
    if (!FieldValid(d, n)) continue;
    const uint16_t size = FieldDef(d, n).wLength;
    // The bytes are compared over the field's `wLength` in the current and the snapshot images.
    // Equal bytes mean no change, so putting the same text twice is silent.
    if (std::memcmp(FieldData(v, n, v->images), FieldData(v, n, v->snapshotImages), size) == 0)
      continue;
    // Info is the field number and extra is its length. For example, the test's name field reports
    // 20.
    if (FireMerge(v, host::FIELD_VALUE, n, size, &result)) break;
  }
  return result;
}

host::Status NotifyAttribs(ViewInstance* v) {
  if (!HasSubscribers(v)) return host::VIEW_OK;
  const ViewDescriptor& d = *v->desc;
  host::Status result = host::VIEW_OK;
  for (int32_t pos = 1; pos <= d.fieldCount; ++pos) {
    // Fields are visited in list order through `FieldAtPosition`, not in field-number order.
    const int32_t n = FieldAtPosition(d, pos);
    // The XOR leaves only the bits that differ. The changed and refused bits are masked out, so
    // toggling only those bits fires nothing.
    if (((v->attribs[n] ^ v->attribSnapshot[n]) & ~(kAttrChanged | kAttrRefused)) == 0) continue;
    if (MergeValidation(v, &result)) break;
    if (FireMerge(v, host::FIELD_ATTRIBUTES, n, v->attribs[n], &result)) break;
    // The bit is cleared only after a successful firing, so `NotifyPresentation` does not repeat
    // this field's attribute notification.
    v->presentation[n] &= ~kPresentAttribs;
  }
  return result;
}

host::Status NotifyPresentation(ViewInstance* v) {
  // `anyPresentation` gates the whole loop: while it is zero, set words are ignored.
  if (!HasSubscribers(v) || v->anyPresentation == 0) return host::VIEW_OK;
  const ViewDescriptor& d = *v->desc;
  host::Status result = host::VIEW_OK;
  for (int32_t pos = 1; pos <= d.fieldCount; ++pos) {
    const int32_t n = FieldAtPosition(d, pos);
    const uint32_t w = v->presentation[n];
    // For each field, the attribute notification comes before the presentation one, and an error
    // in either stops the loop.
    if (w & kPresentAttribs) {
      if (MergeValidation(v, &result)) break;
      if (FireMerge(v, host::FIELD_ATTRIBUTES, n, v->attribs[n], &result)) break;
    }
    if (w & kPresentPresentation) {
      if (FireMerge(v, host::FIELD_PRESENTATION, n, 0, &result)) break;
    }
  }
  return result;
}

}  // namespace tmpl
