// The extension layer (extension_layer.h).
//
// Map: binding the base; notifications; field operations with block get
// and put; record operations; open and close; create; the handler table.
// The layer's state and the own row are in extension_own.cc, browse, fetch,
// filter count and filter delete in extension_browse.cc.
#include "extension_layer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "extension_browse.h"
#include "extension_own.h"
#include "field_access.h"
#include "field_info.h"
#include "filter_delete.h"
#include "host/browse.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/filter.h"
#include "host/record.h"
#include "host/runtime.h"
#include "host/security.h"
#include "host/statusmap.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "notify.h"
#include "open.h"
#include "rights.h"
#include "table_create.h"
#include "table_layer.h"
#include "view_browse.h"
#include "viewcalls.h"

namespace tmpl {
using namespace ext;
namespace {

void FreeState(ViewInstance* v) {
  ExtensionState* st = State(v);
  if (st == nullptr) return;
  host::filterFree(st->filter);
  host::filterFree(st->ownPart);
  delete st;
  v->extensionState = nullptr;
}

// --- binding the base ----------------------------------------------------------------

// The base's view ID: the registration of the served view names it; a
// registry that names none (the extension opened under its own ID) leaves
// the definition's.
uint32_t BaseViewId(const ExtensionDef& e) {
  host::ViewRegistration reg;
  if (host::rvLookup(host::viewIdFromText(e.servedViewId), &reg) == 0 && reg.baseViewId != 0 &&
      reg.baseViewId != host::viewIdFromText(e.servedViewId))
    return reg.baseViewId;
  return host::viewIdFromText(e.baseViewId);
}

// Loads and opens the base for instance v and asks its fields and key 0.
// A base that cannot be loaded or opened: message 32709, VIEW_CANNOT_LOAD.
// On any failure the base instance is closed again.
host::Status BindBase(ViewInstance* v) {
  auto* st = new (std::nothrow) ExtensionState();
  if (st == nullptr) return host::VIEW_NO_MEMORY;
  v->extensionState = st;
  const uint32_t baseId = BaseViewId(Def(v));
  char baseText[7] = {};
  host::viewIdToText(baseId, baseText);

  host::RvHandle rvh = 0;
  host::Status s = host::rvLoad(v->hpib, baseId, &rvh);
  if (s != 0) {
    ErrorCannotLoad(v, baseText);
    return host::VIEW_CANNOT_LOAD;
  }
  host::rvTemplateVersion(rvh, st->baseBuild, nullptr);
  st->base.rvh = SlotHandle(rvh);
  if (std::memcmp(st->baseBuild, "42A", 3) >= 0) {
    s = viewExtendedInstanceOpen(&st->base, v->hpib, v->wLinkNo, v->openFlags, v->openData,
                                 v->openDataLength);
  } else {
    s = viewExtendedOpen(&st->base, v->hpib, v->wLinkNo);
  }
  host::rvRelease(rvh);  // the open instance holds the module
  if (host::isError(s) || st->base.view == nullptr) {
    st->base = {};
    ErrorCannotLoad(v, baseText);
    return host::VIEW_CANNOT_LOAD;
  }

  const host::RvHandle brvh = RvhOf(st->base);
  const host::ViewHandle bview = ViewOf(st->base);
  uint16_t count = 0;
  s = Mapped(host::OP_FIELD_COUNT, host::viewFieldCount(brvh, bview, &count));
  if (!host::isError(s))
    s = Mapped(host::OP_KEY_COUNT, host::viewKeyCount(brvh, bview, &st->baseKeyCount));
  for (int32_t pos = 1; !host::isError(s) && pos <= count; ++pos) {
    char name[10];
    BaseField f;
    s = Mapped(host::OP_FIELD, host::viewField(brvh, bview, pos, name, &f.id));
    if (!host::isError(s)) s = viewExtendedType(st->base, f.id, f.type);
    f.name = Trimmed(name, sizeof name);
    st->fields.push_back(f);
  }
  if (!host::isError(s)) {
    char keyName[32];
    int32_t fields[kMaxViewKeySegments + 1] = {};
    s = viewExtendedKey(st->base, 0, keyName, &st->keySegments, fields);
    if (!host::isError(s) && (st->keySegments == 0 || st->keySegments > kMaxViewKeySegments))
      s = host::VIEW_BAD_KEY;
    // The base's key must fit the own key field (CopyBaseKey).
    size_t total = 0;
    for (uint16_t i = 0; !host::isError(s) && i < st->keySegments; ++i) {
      st->keyFields[i] = fields[i];
      const BaseField* f = FindBaseField(st, fields[i]);
      if (f == nullptr) s = host::VIEW_BAD_KEY;
      else total += st->keySizes[i] = f->type[1];
    }
    if (!host::isError(s) && total > FieldDef(*v->desc, Def(v).keyField).wLength)
      s = host::VIEW_BAD_KEY;
  }
  st->values.resize(st->fields.size());
  st->have.resize(st->fields.size());
  if (host::isError(s)) {
    viewExtendedClose(st->base);
    st->base = {};
    ErrorCannotLoad(v, baseText);
    return host::VIEW_CANNOT_LOAD;
  }
  return host::VIEW_OK;
}

// --- notifications -------------------------------------------------------------------------

// Calls every subscriber present when the firing starts with the
// extension's instance as the source; answers merged as the template
// merges its subscribers' answers.
host::Status FireOwn(ViewInstance* v, int32_t reason, intptr_t info, intptr_t extra) {
  const std::vector<ExtensionState::Subscriber> now = State(v)->subscribers;
  host::Status result = host::VIEW_OK;
  for (const ExtensionState::Subscriber& sub : now) {
    const host::Status a =
        sub.callback(sub.context, reason, v->viewId, info, extra, v->hostView, v->hostView);
    result = host::mergeStatus(result, mapViewError(CurrentOp(v), a));
  }
  return result;
}

// The relay on the base: every base notification but the base's closing
// goes to the extension's subscribers.
int16_t Relay(intptr_t context, int32_t reason, uint32_t, intptr_t info, intptr_t extra, intptr_t,
              intptr_t) {
  auto* v = reinterpret_cast<ViewInstance*>(context);
  if (reason == host::INSTANCE_CLOSING || State(v)->quiet) return host::VIEW_OK;
  return FireOwn(v, reason, info, extra);
}

// Op -10001: flags & 3 == 0 subscribes, 1 unsubscribes (the first match),
// 2 and 3 do nothing. The relay is on the base while a subscriber is.
host::Status ExtNotify(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  ExtensionState* st = State(v);
  const auto cb = reinterpret_cast<host::NotifyCallback>(r->lpArg1);
  const auto context = reinterpret_cast<intptr_t>(r->lpArg2);
  const int32_t action = r->lField & 3;
  if (action == kNotifySubscribe) {
    if (cb == nullptr) return host::HOST_BAD_ARGUMENT;
    if (!st->relaying) {
      const host::Status s = viewExtendedInstanceNotify(
          st->base, Relay, reinterpret_cast<intptr_t>(v), kNotifySubscribe);
      if (host::isError(s)) return s;
      st->relaying = true;
    }
    st->subscribers.push_back({cb, context});
  } else if (action == kNotifyUnsubscribe) {
    for (auto it = st->subscribers.begin(); it != st->subscribers.end(); ++it) {
      if (it->callback == cb && it->context == context) {
        st->subscribers.erase(it);
        break;
      }
    }
    if (st->subscribers.empty() && st->relaying) {
      st->relaying = false;
      return viewExtendedInstanceNotify(st->base, Relay, reinterpret_cast<intptr_t>(v),
                                        kNotifyUnsubscribe);
    }
  }
  return host::VIEW_OK;
}

// After a put of own field n (ID id): FIELD_VALUE under the ID when the
// value changed.
host::Status NotifyOwnPut(ViewInstance* v, int32_t id, host::Status s) {
  if (host::isError(s) || !v->call.valueChanged || State(v)->subscribers.empty()) return s;
  return host::mergeStatus(s, FireOwn(v, host::FIELD_VALUE, id, 0));
}

// --- field operations ------------------------------------------------------------------

// The handlers below answer through the base bound to the instance. The
// dispatch also asks them for the operations answered without an instance
// (field and key counts, the reserved codes): without one there is no base
// to ask, so they refuse as the instance operations do, rather than answer
// the own definition's counts.
host::Status Forward(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  if (v == nullptr) return host::HOST_BAD_HANDLE;
  return viewExtendedCall(State(v)->base, r, size);
}

host::Status ExtFieldCount(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  if (v == nullptr) return host::HOST_BAD_HANDLE;
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const auto n = static_cast<uint16_t>(State(v)->fields.size() + Def(v).ownCount);
  std::memcpy(r->lpArg1, &n, sizeof n);
  return host::VIEW_OK;
}

host::Status ExtKeyCount(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  if (v == nullptr) return host::HOST_BAD_HANDLE;
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  std::memcpy(r->lpArg1, &State(v)->baseKeyCount, sizeof(uint16_t));
  return host::VIEW_OK;
}

// Op 5: positions past the base's are the own fields.
host::Status ExtField(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                      int32_t size) {
  const auto base = static_cast<int32_t>(State(v)->fields.size());
  const int32_t own = static_cast<int32_t>(r->lParam) - base - 1;
  if (own < 0 || own >= Def(v).ownCount) return Forward(d, v, r, size);
  if (r->lpArg1 == nullptr || r->lpArg2 == nullptr) return host::VIEW_BAD_SIZE;
  std::memcpy(r->lpArg1, FieldDef(d, Def(v).ownFields[own]).name, 10);
  const auto id = static_cast<int32_t>(Def(v).ownFieldIds[own]);
  std::memcpy(r->lpArg2, &id, sizeof id);
  return host::VIEW_OK;
}

// Op 6. Base fields numbered above 65 answer 0 without a word. A word
// that marks a segment of the current key marks it enabled and editable
// too: the key is how a record is chosen, whatever the base says.
inline constexpr int32_t kLastAttribField = 65;

host::Status ExtAttribs(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                        int32_t size) {
  const int32_t n = OwnField(v, r->lField);
  host::Status s;
  if (n != 0) {
    s = genAttribs(v, n, static_cast<uint32_t*>(r->lpArg1));
  } else {
    if (r->lField > kLastAttribField) return host::VIEW_OK;
    s = Forward(d, v, r, size);
  }
  if (!host::isError(s) && r->lpArg1 != nullptr) {
    uint32_t word = 0;
    std::memcpy(&word, r->lpArg1, sizeof word);
    if (word & kAttrOrderKey) word |= kAttrEnabled | kAttrEditable;
    std::memcpy(r->lpArg1, &word, sizeof word);
  }
  return s;
}

host::Status ExtType(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  const int32_t n = OwnField(v, r->lField);
  if (n == 0) return Forward(d, v, r, size);
  return genType(v, n, static_cast<uint16_t*>(r->lpArg1));
}

host::Status ExtName(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  const int32_t n = OwnField(v, r->lField);
  if (n == 0) return Forward(d, v, r, size);
  return genName(v, n, static_cast<char*>(r->lpArg1), static_cast<char*>(r->lpArg2));
}

// A 16-bit answer into the caller's buffer of `size` bytes.
host::Status WriteWord(void* out, int32_t size, int16_t value) {
  if (out == nullptr || size < static_cast<int32_t>(sizeof value)) return host::VIEW_BAD_SIZE;
  std::memcpy(out, &value, sizeof value);
  return host::VIEW_OK;
}

// Op 8. The unposted-revisions pseudo-field is the base's unposted flag
// (its op -10103, bit 0); pseudo-field 999999995 answers 2 for an
// extension; the instance words and the entity tag are the base's.
host::Status ExtGet(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  const int32_t n = OwnField(v, r->lField);
  if (n != 0) return genGet(v, n, r->lpArg1, static_cast<int32_t>(r->lParam));
  if (r->lField == kPseudoOne) return WriteWord(r->lpArg1, static_cast<int32_t>(r->lParam), 2);
  if (r->lField == kPseudoUnposted) {
    int32_t count = 0;
    host::RotoRequest q{};
    q.op = host::OP_REVISION_UNPOSTED;
    q.lpArg1 = &count;
    const host::Status s = viewExtendedCall(State(v)->base, &q, sizeof q);
    if (host::isError(s)) return s;
    return host::mergeStatus(
        s, WriteWord(r->lpArg1, static_cast<int32_t>(r->lParam), static_cast<int16_t>(count & 1)));
  }
  return Forward(d, v, r, size);
}

// Keeps the instance words of pseudo-fields 999999997, 999999994 and
// 999999993 as put (the base gets them too).
void KeepPseudoWord(ViewInstance* v, int32_t field, const void* value, int32_t size) {
  if (value == nullptr) return;
  if (field == kPseudoWord997 && size >= 2) std::memcpy(&v->pseudo997, value, 2);
  if (field == kPseudoWord994 && size >= 4) std::memcpy(&v->pseudo994, value, 4);
  if (field == kPseudoWord993 && size >= 2) std::memcpy(&v->pseudo993, value, 2);
}

// Op 9: an own field through the template's put; a base field into the
// base, and when it is a segment of the base's key 0 the own key follows.
host::Status ExtPut(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  const int32_t n = OwnField(v, r->lField);
  if (n != 0)
    return NotifyOwnPut(
        v, r->lField,
        genPut(v, n, r->lpArg1, static_cast<int32_t>(r->lParam), (r->wParam & 0xFFFF) != 0));
  ExtensionState* st = State(v);
  int seg = -1;
  for (uint16_t i = 0; i < st->keySegments; ++i)
    if (st->keyFields[i] == r->lField) seg = i;
  if (seg < 0) {
    const host::Status s = Forward(d, v, r, size);
    if (!host::isError(s)) KeepPseudoWord(v, r->lField, r->lpArg1, static_cast<int32_t>(r->lParam));
    return s;
  }
  // A key segment: the value before and after the put tells whether the
  // base now stands on another key; then the own key follows and the
  // browse starts again on the base from the new key.
  std::vector<unsigned char> before(st->keySizes[seg]), after(st->keySizes[seg]);
  const bool known = !host::isError(
      viewExtendedGet(st->base, r->lField, before.data(), static_cast<int32_t>(before.size())));
  host::Status s = Forward(d, v, r, size);
  if (host::isError(s)) return s;
  const host::Status g =
      viewExtendedGet(st->base, r->lField, after.data(), static_cast<int32_t>(after.size()));
  if (host::isError(g)) return g;
  if (known && before == after) return s;
  s = host::mergeStatus(s, CopyBaseKey(v));
  if (host::isError(s) || !st->browsing || st->failed != 0) return s;
  st->ranged = false;
  st->rangePending = st->ownPart != nullptr;
  return host::mergeStatus(s, BaseBrowse(v));
}

host::Status ExtVerify(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size) {
  host::Status s = Forward(d, v, r, size);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, xxxVerify(v, 1));
}

host::Status ExtDirty(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                      int32_t size) {
  if (!v->recordChanged) return Forward(d, v, r, size);
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const int32_t one = 1;
  std::memcpy(r->lpArg1, &one, sizeof one);
  return host::VIEW_OK;
}

// Ops 13, 26, -10200, -10201: the base's answer, then the own record
// initialised with the base's key.
host::Status ExtInit(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  host::Status s = Forward(d, v, r, size);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, InitOwn(v, r->op == host::OP_INIT ? 1 : 8));
  if (!host::isError(s)) {
    v->recordChanged = false;
    v->located = false;
  }
  return s;
}

// Ops 29 and 30: the list split into runs of base fields, each run one
// block call to the base, and the own fields got or put in their places.
// Statuses merge; the first error stops the list.
host::Status ExtBlock(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  const auto count = static_cast<int32_t>(r->lParam);
  const auto* fields = static_cast<const int32_t*>(r->lpArg1);
  const auto* sizes = static_cast<const uint16_t*>(r->lpArg2);
  auto* data = static_cast<unsigned char*>(r->lpArg3);
  if (count < 0 || (count > 0 && (fields == nullptr || sizes == nullptr || data == nullptr)))
    return host::VIEW_BAD_SIZE;
  const bool put = r->op == host::OP_BLOCK_PUT;
  const bool verify = (r->wParam & 0xFFFF) != 0;
  const CompositeSlot& b = State(v)->base;
  host::Status kept = host::VIEW_OK;
  size_t at = 0;
  for (int32_t i = 0; i < count;) {
    host::Status s;
    if (const int32_t n = OwnField(v, fields[i])) {
      s = put ? genPut(v, n, data + at, sizes[i], verify) : genGet(v, n, data + at, sizes[i]);
      at += sizes[i];
      ++i;
    } else {
      int32_t end = i;
      size_t bytes = 0;
      while (end < count && OwnField(v, fields[end]) == 0) bytes += sizes[end++];
      s = put ? host::viewBlockPut(RvhOf(b), ViewOf(b), end - i, fields + i, sizes + i, data + at,
                                   verify)
              : host::viewBlockGet(RvhOf(b), ViewOf(b), end - i, fields + i, sizes + i, data + at);
      s = Mapped(r->op, s);
      if (put && !host::isError(s)) {
        const ExtensionState* st = State(v);
        for (int32_t k = i; k < end; ++k)
          for (uint16_t seg = 0; seg < st->keySegments; ++seg)
            if (st->keyFields[seg] == fields[k]) s = host::mergeStatus(s, CopyBaseKey(v));
      }
      at += bytes;
      i = end;
    }
    kept = host::mergeStatus(kept, s);
    if (host::isError(kept)) return kept;
  }
  return kept;
}

// --- record operations -----------------------------------------------------------------

host::Status ExtRead(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  host::Status s = Forward(d, v, r, size);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, ReadOwnRow(v, r->op == host::OP_READ_LOCK));
}

// Runs `step` inside one nested transaction of the link: committed when it
// answers no error, else rolled back. Answers the step's status, or the
// commit's failure.
template <typename Step>
host::Status InTransaction(ViewInstance* v, Step step) {
  host::Status s = fileBegin(v);
  if (host::isError(s)) return mapDatabaseError(v->wLinkNo, s);
  s = step();
  if (host::isError(s)) {
    fileRollback(v);
    return s;
  }
  const host::Status c = fileCommit(v);
  if (host::isError(c)) return mapDatabaseError(v->wLinkNo, c);
  return s;
}

host::Status ExtInsert(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size) {
  const host::Status s = InTransaction(v, [&]() {
    host::Status b = Forward(d, v, r, size);
    if (host::isError(b)) return b;
    host::Status k = CopyBaseKey(v);
    if (host::isError(k)) return k;
    const host::TableHandle h = OwnTable(v);
    if (h == 0) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
    ForgetOwnWalk(v);
    k = host::tblInsert(v->wLinkNo, h, OwnImage(v), OwnSize(v));
    if (k != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, dbErrorV(v, k));
    return b;
  });
  if (!host::isError(s)) OwnRowRead(v);
  return s;
}

host::Status ExtUpdate(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size) {
  const host::Status s = InTransaction(v, [&]() {
    host::Status b = Forward(d, v, r, size);
    if (host::isError(b)) return b;
    host::Status k = CopyBaseKey(v);
    if (host::isError(k)) return k;
    k = WriteOwnRow(v);
    return host::isError(k) ? k : b;
  });
  if (!host::isError(s)) OwnRowRead(v);
  return s;
}

host::Status ExtDelete(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size) {
  const host::Status s = InTransaction(v, [&]() {
    // The key is taken while the base still stands on the record.
    host::Status k = CopyBaseKey(v);
    if (host::isError(k)) return k;
    host::Status b = Forward(d, v, r, size);
    if (host::isError(b)) return b;
    k = DeleteOwnRow(v);
    return host::isError(k) ? k : b;
  });
  if (!host::isError(s)) {
    v->located = false;
    v->recordChanged = false;
  }
  return s;
}

host::Status ExtDeleteAll(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                          int32_t size) {
  return InTransaction(v, [&]() {
    host::Status b = Forward(d, v, r, size);
    if (host::isError(b)) return b;
    ForgetOwnWalk(v);
    const host::Status k = fileEmpty(v);
    return host::isError(k) ? mapDatabaseError(v->wLinkNo, k) : b;
  });
}

// --- open and close ---------------------------------------------------------------------------

host::Status ExtClose(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  ExtensionState* st = State(v);
  if (st != nullptr && !st->subscribers.empty()) FireOwn(v, host::INSTANCE_CLOSING, 0, 0);
  if (st != nullptr && st->relaying)
    viewExtendedInstanceNotify(st->base, Relay, reinterpret_cast<intptr_t>(v), kNotifyUnsubscribe);
  if (st != nullptr && st->base.view != nullptr) viewExtendedClose(st->base);
  FreeState(v);
  return genClose(v);
}

// The template's open of the own table, then the base bound. On failure
// the instance is gone and the status says why.
host::Status BindOrClose(ViewInstance* v, host::Status opened) {
  const host::Status b = BindBase(v);
  if (host::isError(b)) {
    FreeState(v);
    genClose(v);
    return b;
  }
  const host::Status k = InitOwn(v, 1);
  if (host::isError(k)) {
    viewExtendedClose(State(v)->base);
    FreeState(v);
    genClose(v);
    return k;
  }
  State(v)->startOwn.assign(OwnImage(v), OwnImage(v) + OwnSize(v));
  return host::mergeStatus(opened, b);
}

host::Status ExtOpen(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t size) {
  const host::Status s = r->op == host::OP_OPEN ? genOpen(d, r) : genInstanceOpenOp(d, r, size);
  if (host::isError(s) || r->lpv == nullptr) return s;
  const host::Status b = BindOrClose(static_cast<ViewInstance*>(r->lpv), s);
  if (host::isError(b)) r->lpv = nullptr;
  return b;
}

// --- create --------------------------------------------------------------------------------------

// One own row for every base record, in one transaction of instance v.
host::Status FillOwnTable(ViewInstance* v) {
  return InTransaction(v, [&]() {
    const CompositeSlot& b = State(v)->base;
    host::Status s = viewExtendedBrowse(b, "", true);
    if (host::isError(s)) return s;
    const host::TableHandle h = OwnTable(v);
    if (h == 0) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
    for (;;) {
      s = viewExtendedFetch(b);
      if (s == host::VIEW_END || s == host::DB_END_OF_TABLE) return host::VIEW_OK;
      if (host::isError(s)) return s;
      s = InitOwn(v, 1);
      if (host::isError(s)) return s;
      s = host::tblInsert(v->wLinkNo, h, OwnImage(v), OwnSize(v));
      if (s != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, dbErrorV(v, s));
    }
  });
}

// Op 28: the own table created, then filled, then the view's after-create
// hook (which sees the filled table); a failure drops it again.
host::Status ExtCreate(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  const auto session = static_cast<host::SessionId>(r->lParam);
  const auto link = static_cast<uint16_t>(r->wParam & 0xFFFF);
  host::Status s = fileCreate(d, link, session, false);
  if (host::isError(s)) return mapDatabaseError(link, s);
  void* lpv = nullptr;
  s = OpenBody(d, 0, session, link, 0, nullptr, 0, &lpv);
  if (!host::isError(s) && lpv != nullptr) {
    auto* v = static_cast<ViewInstance*>(lpv);
    s = BindOrClose(v, s);
    if (!host::isError(s)) {
      s = FillOwnTable(v);
      viewExtendedClose(State(v)->base);
      FreeState(v);
      genClose(v);
    }
  } else if (!host::isError(s)) {
    s = host::VIEW_NO_MEMORY;
  }
  if (host::isError(s)) {
    fileDrop(d, link, session);
    return s;
  }
  return host::mergeStatus(s, fileAfterCreate(d, link, session));
}

// --- operations answered with the base's help ----------------------------------------------------

// Op 21: the base's order; kept, so that a browse selects in it.
host::Status ExtOrder(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                      int32_t size) {
  const host::Status s = Forward(d, v, r, size);
  if (!host::isError(s)) State(v)->order = static_cast<int32_t>(r->lParam);
  return s;
}

// Op -10149: the base's table handles, then the own table's after them.
host::Status ExtHandles(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                        int32_t size) {
  uint16_t baseTables = 0;
  host::Status s = host::rvIdentify(RvhOf(State(v)->base), v->hpib, host::ID_TABLE_COUNT, nullptr,
                                    0, &baseTables);
  if (host::isError(s)) return s;
  const auto count = static_cast<int32_t>(r->lParam);
  s = Forward(d, v, r, size);
  if (host::isError(s) || count <= baseTables) return s;
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const uint16_t own = OwnTable(v);
  std::memcpy(static_cast<uint16_t*>(r->lpArg1) + baseTables, &own, sizeof own);
  return s;
}

// Op -10002: every right while security is off for the instance's link;
// else the base's rights, asked with op 20 of a base older than 50A.
host::Status ExtInstanceSecurity(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                                 int32_t size) {
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  bool on = false;
  host::Status s = host::secLinkState(v->hpib, v->wLinkNo, &on);
  if (s != host::VIEW_OK) return s;
  uint32_t rights = kRightsAll;
  if (on) {
    const ExtensionState* st = State(v);
    if (BaseAtLeast(st, "50A")) return Forward(d, v, r, size);
    s = Mapped(host::OP_SECURITY,
               host::viewSecurity(RvhOf(st->base), v->hpib, v->wLinkNo, &rights));
    if (host::isError(s)) return s;
  }
  std::memcpy(r->lpArg1, &rights, sizeof rights);
  return s;
}

// Op -10250: an own field from its definition; a base field from the
// base, through op 24 for a base older than 55A (the label cut to the
// caller's size, at most 32 characters).
host::Status ExtFieldName(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                          int32_t size) {
  const int32_t n = OwnField(v, r->lField);
  auto* name = static_cast<char*>(r->lpArg1);
  auto* description = static_cast<char*>(r->lpArg2);
  const auto room = static_cast<int32_t>(r->lParam);
  if (n != 0) return genFieldName(v, n, name, description, room);
  const ExtensionState* st = State(v);
  if (BaseAtLeast(st, "55A")) return Forward(d, v, r, size);
  if (name == nullptr) return host::VIEW_BAD_SIZE;
  char label[33] = {};
  const host::Status s = viewExtendedName(st->base, r->lField, name, label);
  if (host::isError(s) || description == nullptr || room <= 0) return s;
  size_t k = std::min<size_t>(static_cast<size_t>(room) - 1, 32);
  while (k > 0 && (label[k - 1] == ' ' || label[k - 1] == '\0')) --k;
  std::memcpy(description, label, k);
  description[k] = '\0';
  return s;
}

// Op -10251: an own field exists; any other is the base's to answer.
host::Status ExtFieldExists(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                            int32_t size) {
  if (OwnField(v, r->lField) == 0) return Forward(d, v, r, size);
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const int32_t one = 1;
  std::memcpy(r->lpArg1, &one, sizeof one);
  return host::VIEW_OK;
}

// Ops 2 and 20 (no instance): the base loaded, asked and released. A base
// that cannot be loaded answers VIEW_CANNOT_LOAD.
host::Status ExtAskBase(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  const auto session = static_cast<host::SessionId>(r->lParam);
  host::RvHandle rvh = 0;
  if (host::rvLoad(session, BaseViewId(*d.extension), &rvh) != 0) return host::VIEW_CANNOT_LOAD;
  host::Status s;
  if (r->op == host::OP_COMPOSITES) {
    s = host::viewComposites(rvh, session, static_cast<char*>(r->lpArg1),
                             static_cast<uint16_t*>(r->lpArg2));
  } else {
    s = host::viewSecurity(rvh, session, static_cast<host::LinkNo>(r->wParam & 0xFFFF),
                           static_cast<uint32_t*>(r->lpArg1));
  }
  host::rvRelease(rvh);
  return Mapped(r->op, s);
}

// --- the handler table ---------------------------------------------------------------------------

struct ExtensionSlot {
  int32_t op;
  OpHandler handler;  // nullptr: the template's own handler
};

constexpr ExtensionSlot kExtensionOps[] = {
    {host::OP_OPEN, ExtOpen},
    {host::OP_INSTANCE_OPEN, ExtOpen},
    {host::OP_CLOSE, ExtClose},
    {host::OP_CREATE, ExtCreate},
    {host::OP_DROP, nullptr},
    {host::OP_FIELD_COUNT, ExtFieldCount},
    {host::OP_KEY_COUNT, ExtKeyCount},
    {host::OP_FIELD, ExtField},
    {host::OP_ATTRIBS, ExtAttribs},
    {host::OP_TYPE, ExtType},
    {host::OP_NAME, ExtName},
    {host::OP_GET, ExtGet},
    {host::OP_PUT, ExtPut},
    {host::OP_VERIFY, ExtVerify},
    {host::OP_INSTANCE_NOTIFY, ExtNotify},
    {host::OP_BLOCK_GET, ExtBlock},
    {host::OP_BLOCK_PUT, ExtBlock},
    {host::OP_DIRTY, ExtDirty},
    {host::OP_INIT, ExtInit},
    {host::OP_CANCEL, ExtInit},
    {host::OP_RECORD_CLEAR, ExtInit},
    {host::OP_RECORD_GENERATE, ExtInit},
    {host::OP_READ, ExtRead},
    {host::OP_READ_LOCK, ExtRead},
    {host::OP_INSERT, ExtInsert},
    {host::OP_UPDATE, ExtUpdate},
    {host::OP_DELETE, ExtDelete},
    {host::OP_DELETE_ALL, ExtDeleteAll},
    {host::OP_BROWSE, ExtBrowse},
    {host::OP_FILTER_SELECT, ExtFilterSelect},
    {host::OP_FETCH, ExtFetch},
    {host::OP_FETCH_LOCK, ExtFetch},
    {host::OP_FILTER_FETCH, ExtFetch},
    {host::OP_FILTER_COUNT, ExtFilterCount},
    {host::OP_FILTER_DELETE, ExtFilterDelete},
    {host::OP_ORDER, ExtOrder},
    {host::OP_HANDLES, ExtHandles},
    {host::OP_INSTANCE_SECURITY, ExtInstanceSecurity},
    {host::OP_FIELD_NAME, ExtFieldName},
    {host::OP_FIELD_EXISTS, ExtFieldExists},
    {host::OP_COMPOSITES, ExtAskBase},
    {host::OP_SECURITY, ExtAskBase},
};

// A 5-byte packed date as yyyymmdd (0 when it does not read).
int64_t DateValue(const unsigned char* packed) {
  int64_t value = 0;
  if (host::decToScaled64(packed, host::kDateSize, &value) != 0) return 0;
  return value;
}

host::Status MergedIdentify(const ViewDescriptor& d, host::RotoRequest* r, int32_t size,
                            host::RvHandle base) {
  const auto session = static_cast<host::SessionId>(reinterpret_cast<uintptr_t>(r->lpv));
  switch (r->op) {
    case host::ID_BUILD: {
      char baseBuild[3];
      unsigned char baseDate[host::kDateSize] = {};
      host::Status s = host::rvIdentify(base, session, host::ID_BUILD, baseBuild, 3, baseDate);
      if (host::isError(s)) return s;
      s = templateIdentify(d, r, size);
      if (host::isError(s)) return s;
      auto* out = reinterpret_cast<char*>(r->lParam);
      auto* date = static_cast<unsigned char*>(r->lpArg1);
      const int c = std::memcmp(baseBuild, out, 3);
      if (c > 0 || (c == 0 && DateValue(baseDate) > DateValue(date))) {
        std::memcpy(out, baseBuild, 3);
        std::memcpy(date, baseDate, host::kDateSize);
      }
      return s;
    }
    case host::ID_LEVEL: {
      char baseLevel[3];
      host::Status s = host::rvIdentify(base, session, host::ID_LEVEL, baseLevel, 3, nullptr);
      if (host::isError(s)) return s;
      s = templateIdentify(d, r, size);
      if (host::isError(s)) return s;
      auto* out = reinterpret_cast<char*>(r->lParam);
      if (std::memcmp(baseLevel, out, 3) > 0) std::memcpy(out, baseLevel, 3);
      return s;
    }
    case host::ID_TABLE_COUNT: {
      if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
      uint16_t count = 0;
      const host::Status s =
          host::rvIdentify(base, session, host::ID_TABLE_COUNT, nullptr, 0, &count);
      if (host::isError(s)) return s;
      count = static_cast<uint16_t>(count + d.storedTableCount);
      std::memcpy(r->lpArg1, &count, sizeof count);
      return s;
    }
    default: {  // ID_TABLE_NAMES
      constexpr int32_t kName = 8;
      char* out = reinterpret_cast<char*>(r->lParam);
      const int32_t room = r->lField;
      if (room < 0) return host::VIEW_BAD_SIZE;
      uint16_t count = 0;
      host::Status s = host::rvIdentify(base, session, host::ID_TABLE_COUNT, nullptr, 0, &count);
      if (host::isError(s)) return s;
      std::vector<char> names(static_cast<size_t>(count) * kName + 1, ' ');
      s = host::rvIdentify(base, session, host::ID_TABLE_NAMES, names.data(),
                           static_cast<int32_t>(count) * kName, nullptr);
      if (host::isError(s)) return s;
      names.resize(static_cast<size_t>(count) * kName);
      for (int32_t t = 0; t < d.storedTableCount; ++t)
        names.insert(names.end(), d.tables[t].spec->name, d.tables[t].spec->name + kName);
      const size_t total = names.size() / kName;
      const size_t fit = std::min(total, static_cast<size_t>(room / kName));
      if (fit > 0 && out == nullptr) return host::VIEW_BAD_SIZE;
      if (fit > 0) std::memcpy(out, names.data(), fit * kName);
      return fit < total ? host::VIEW_BAD_SIZE : host::VIEW_OK;
    }
  }
}

}  // namespace

int16_t ExtensionIdentify(const ViewDescriptor& d, host::RotoRequest* r, int32_t size) noexcept {
  if (r == nullptr || size < host::kRotoHeaderSize || d.extension == nullptr)
    return host::VIEW_BAD_SIZE;
  if (r->op != host::ID_BUILD && r->op != host::ID_LEVEL && r->op != host::ID_TABLE_COUNT &&
      r->op != host::ID_TABLE_NAMES)
    return templateIdentify(d, r, size);
  if ((r->op == host::ID_BUILD || r->op == host::ID_LEVEL) &&
      (r->lParam == 0 || r->lField < 3 || (r->op == host::ID_BUILD && r->lpArg1 == nullptr)))
    return host::VIEW_BAD_SIZE;
  const auto session = static_cast<host::SessionId>(reinterpret_cast<uintptr_t>(r->lpv));
  host::RvHandle base = 0;
  if (host::rvLoad(session, BaseViewId(*d.extension), &base) != 0) {
    // The build and level are asked when the module loads: without its
    // base the extension still loads on its own answers, so that its open
    // can name the missing base and its table can still be dropped.
    if (r->op == host::ID_BUILD || r->op == host::ID_LEVEL) return templateIdentify(d, r, size);
    return host::VIEW_CANNOT_LOAD;
  }
  const host::Status s = MergedIdentify(d, r, size, base);
  host::rvRelease(base);
  return s;
}

CompositeSlot ExtensionBase(const ViewInstance* v) {
  const ExtensionState* st = State(v);
  return st != nullptr ? st->base : CompositeSlot{};
}

OpHandler ExtensionHandler(const ViewDescriptor& d, int32_t op) {
  if (d.layer != LayerKind::kExtension || d.extension == nullptr) return nullptr;
  for (const ExtensionSlot& s : kExtensionOps)
    if (s.op == op) return s.handler;
  return Forward;
}

// --- the layer's record ------------------------------------------------------------------

const LayerOps kExtensionLayer = {
    .kind = LayerKind::kExtension,
    .name = "extension",
    .handler = ExtensionHandler,
};

}  // namespace tmpl
