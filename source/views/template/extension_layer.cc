// The extension layer (extension_layer.h).
//
// Map: the layer's state; binding the base; the key copy and the own row;
// notifications; field operations with block get and put; record operations; browse,
// fetch, filter count and filter delete; open and close; create; the
// handler table.
#include "extension_layer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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
namespace {

// --- the layer's state ------------------------------------------------------------

}  // namespace

struct BaseField {
  std::string name;       // blank-trimmed
  int32_t id = 0;         // the base's field number
  uint16_t type[4] = {};  // type, size, decimals, 0
};

struct ExtensionState {
  CompositeSlot base{};
  char baseBuild[3] = {'4', '1', 'A'};
  uint16_t baseKeyCount = 0;
  uint16_t keySegments = 0;
  int32_t keyFields[kMaxViewKeySegments] = {};
  uint16_t keySizes[kMaxViewKeySegments] = {};
  std::vector<BaseField> fields;  // base fields in list order (position - 1)

  // The browse: the whole filter, whether every record is tested against
  // it (it names an own field), the text sent to the base, and whether the
  // base's browse must be issued again before the next fetch (a count by
  // walking moved it).
  host::Filter* filter = nullptr;
  bool evaluate = false;
  std::string baseText;
  bool ascending = true;
  bool filterSelect = false;
  int32_t selectKey = 0;
  int32_t selectFlags = 0;
  bool rebrowse = false;
  bool browsing = false;    // a browse was issued (re-issued after a key put)
  bool firstFetch = false;  // the next base fetch is the first of its browse
  int32_t order = 0;        // the base's current key (op 21 passed on)
  host::Status failed = 0;  // the browse's filter did not compile (mapped)

  // The extension's subscribers. They are kept here, not in the template's
  // list, so the template's own change notifications (which name the
  // definition's field numbers) never reach them: they hear the base
  // through one relay subscribed on it while they are there, and the own
  // fields under their IDs.
  struct Subscriber {
    host::NotifyCallback callback;
    intptr_t context;
  };
  std::vector<Subscriber> subscribers;
  bool relaying = false;

  // Base values fetched for one evaluation, by position.
  std::vector<std::vector<unsigned char>> values;
  std::vector<bool> have;

  // The key range of a filter select in key-0 order (one text segment)
  // whose filter holds own-field conditions that the own fields' starting
  // values fail: only a base record with an own row that satisfies them
  // can match, so the base is asked for the keys from the first to the
  // last such own row (ownPart, bound to the own table). The range is taken
  // at the first fetch; when the base ends, the own rows are asked again
  // and a row that came to satisfy the conditions beyond the range carries
  // the browse on past it, so no record that matches by then is missed.
  host::Filter* ownPart = nullptr;
  bool rangePending = false;  // taken at the next fetch
  bool ranged = false;        // the base's browse carries rangeText
  bool emptyRange = false;    // no own row satisfied the conditions
  std::string rangeText;
  std::vector<unsigned char> lowKey, highKey;  // the range's ends (base key values)
  std::vector<unsigned char> startOwn;         // the own image as the open initialised it
  std::vector<unsigned char> scan;             // own rows read for the range
  bool quiet = false;  // the base's filter notifications are the layer's own

  // The own rows of a browse in key-0 order, read with the base's records
  // (ReadOwnRowInOrder): the own table's handle walks its key 0 beside the
  // base, so a page of own rows is one statement rather than one per record.
  // `ahead`: the handle's walk stands after the own row last delivered, as
  // of change mark `aheadMark` of the table's file (host::tblChangeMark); `peek` holds the row it
  // delivered next when that row was not the base record's (`peekEnd`: the
  // walk ended instead). A row is taken from the walk only when its key is
  // the base record's key byte for byte; any other record is read by key
  // as before. `inOrderOff`: the walk proved not to follow the base's order
  // (a record's own row was there but not next in the walk), so the rest of
  // the browse reads by key.
  bool ahead = false;
  bool havePeek = false;
  bool peekEnd = false;
  bool inOrderOff = false;
  // The own table's handle last browsed downwards (OwnRowEnd for the far
  // end of a range): a read by key would put the walk after its row
  // downwards, so the next walk starts upwards at the record's key instead.
  bool ownDescending = false;
  host::ChangeMark aheadMark;
  std::vector<unsigned char> peek;
};

namespace {

const ExtensionDef& Def(const ViewInstance* v) { return *v->desc->extension; }

ExtensionState* State(const ViewInstance* v) { return v->extensionState; }

host::Status Mapped(int32_t op, host::Status s) { return host::rvMapViewErrorToExtended(op, s); }

// True when the base's template build is `build` ("50A") or later. Older
// bases know fewer operations, so some calls take an older form.
bool BaseAtLeast(const ExtensionState* st, const char* build) {
  return std::memcmp(st->baseBuild, build, 3) >= 0;
}

std::string Trimmed(const char* p, size_t n) {
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
  return std::string(p, n);
}

// The index of own field ID `id` in the definition, or -1.
int OwnIndex(const ViewInstance* v, int32_t id) {
  const ExtensionDef& e = Def(v);
  for (int i = 0; i < e.ownCount; ++i)
    if (static_cast<int32_t>(e.ownFieldIds[i]) == id) return i;
  return -1;
}

// The descriptor's view field for own field ID `id`, or 0.
int32_t OwnField(const ViewInstance* v, int32_t id) {
  const int i = OwnIndex(v, id);
  return i < 0 ? 0 : Def(v).ownFields[i];
}

const BaseField* FindBaseField(const ExtensionState* st, int32_t id) {
  for (const BaseField& f : st->fields)
    if (f.id == id) return &f;
  return nullptr;
}

unsigned char* OwnImage(ViewInstance* v) { return v->images[0]; }
size_t OwnSize(const ViewInstance* v) { return v->imageLength[0]; }
host::TableHandle OwnTable(const ViewInstance* v) {
  return v->tableOpen[0] ? v->tableHandles[0] : 0;
}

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

// --- the key copy and the own row ------------------------------------------------------

host::Status InitOwn(ViewInstance* v, int32_t flags);
host::Status BaseBrowse(ViewInstance* v);

// Clears the own fields' change marks after the own row was read.
void OwnRowRead(ViewInstance* v) {
  const ExtensionDef& e = Def(v);
  for (int i = 0; i < e.ownCount; ++i) v->attribs[e.ownFields[i]] &= ~kAttrChanged;
  v->recordChanged = false;
  v->verified = false;
  v->located = true;
}

// Reads the own row of the base's current record (key copied first).
// A base record without its own row (added behind the extension's back,
// through the base view or an import) reads as the own fields' starting
// values with status 0: the base record is there, so neither a read nor a
// browse may call it missing; its next update writes the row
// (WriteOwnRow). Any other failure is reported; a mapped status.
// The own table's handle is used for something else than the walk beside
// the base's browse: the walk is no longer where it was.
void ForgetOwnWalk(ViewInstance* v) {
  ExtensionState* st = State(v);
  if (st == nullptr) return;
  st->ahead = false;
  st->havePeek = false;
}

// The own row of the base's key (copied into the own image already) read
// by key: status `s` of the read, as ReadOwnRow answers it.
host::Status OwnRowByKey(ViewInstance* v, host::Status s) {
  if (s == host::VIEW_OK) {
    OwnRowRead(v);
    return s;
  }
  // Without its row the own record starts over with the base's key, so no
  // value of the previous record stays behind.
  v->located = false;
  const host::Status init = InitOwn(v, 8);
  if (host::isError(init)) return init;
  if (s == host::DB_NOT_FOUND) {
    OwnRowRead(v);
    return host::VIEW_OK;
  }
  return mapDatabaseError(v->wLinkNo, dbErrorV(v, s));
}

host::Status ReadOwnRow(ViewInstance* v, bool lock) {
  ForgetOwnWalk(v);
  host::Status s = CopyBaseKey(v);
  if (host::isError(s)) return s;
  const host::TableHandle h = OwnTable(v);
  if (h == 0) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  return OwnRowByKey(v, host::tblRead(v->wLinkNo, h, 0, OwnImage(v), OwnSize(v), lock));
}

// ReadOwnRow for the records of a browse in the base's key-0 order,
// ascending: the own row comes from the own table's walk beside the base
// when it is next there (same key, nothing changed in the file since the
// walk read it), else it is read by key as ReadOwnRow reads it. A read by
// key that finds the row puts the walk after it (the table's read does),
// so the walk goes on from there; one that does not leaves the walk and
// its waiting row as they were. After the range of a browse was looked up
// (the handle then browsed downwards) the walk starts anew upwards at the
// record's key. The lock of a fetch changes nothing on the
// own table's read (the write transaction is the lock).
host::Status ReadOwnRowInOrder(ViewInstance* v) {
  ExtensionState* st = State(v);
  host::Status s = CopyBaseKey(v);
  if (host::isError(s)) {
    ForgetOwnWalk(v);
    return s;
  }
  const host::TableHandle h = OwnTable(v);
  if (h == 0) {
    ForgetOwnWalk(v);
    return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  }
  const size_t size = OwnSize(v);
  const host::FieldEntry& key = FieldDef(*v->desc, Def(v).keyField);
  unsigned char* own = OwnImage(v);
  if (st->ahead) {
    // Anything changed in the file since the walk read its page, through
    // the link or by another connection: the rows are read again.
    host::ChangeMark now;
    if (host::tblChangeMark(v->wLinkNo, h, &now) != host::VIEW_OK || now != st->aheadMark)
      ForgetOwnWalk(v);
  }
  if (!st->ahead && st->ownDescending && !st->inOrderOff) {
    // The walk starts upwards from the record's key (its first row is the
    // record's own row when there is one), one page in one statement.
    // (The mark is taken first: a change after it shows at the next check.)
    st->peek.assign(own, own + size);
    const bool marked = host::tblChangeMark(v->wLinkNo, h, &st->aheadMark) == host::VIEW_OK;
    const host::Status f =
        host::tblBrowse(v->wLinkNo, h, 0, st->peek.data(), size, 0, host::kBrowseFromRecord, "");
    if (marked && (f == host::VIEW_OK || f == host::DB_END_OF_TABLE)) {
      st->ownDescending = false;
      st->ahead = true;
      st->havePeek = true;
      st->peekEnd = f != host::VIEW_OK;
    }
  }
  if (st->ahead && !st->havePeek) {
    st->peek.resize(size);
    const host::Status f = host::tblFetch(v->wLinkNo, h, st->peek.data(), size);
    if (f == host::VIEW_OK || f == host::DB_END_OF_TABLE) {
      st->havePeek = true;
      st->peekEnd = f != host::VIEW_OK;
    } else {
      ForgetOwnWalk(v);
    }
  }
  if (st->ahead && st->havePeek && !st->peekEnd &&
      std::memcmp(st->peek.data() + key.offset, own + key.offset, key.wLength) == 0) {
    std::memcpy(own, st->peek.data(), size);
    st->havePeek = false;
    OwnRowRead(v);
    return host::VIEW_OK;
  }
  // A row found by key starts the walk after it, as of a mark taken before.
  host::ChangeMark mark;
  const bool marked = !st->ahead && !st->inOrderOff && !st->ownDescending &&
                      host::tblChangeMark(v->wLinkNo, h, &mark) == host::VIEW_OK;
  s = host::tblRead(v->wLinkNo, h, 0, own, size, false);
  if (s == host::VIEW_OK) {
    // The row was there but not next in the walk: the orders differ, and
    // the rest of the browse reads by key. A row read while no walk was
    // going starts one after it.
    if (st->ahead) st->inOrderOff = true;
    st->ahead = marked;
    if (marked) st->aheadMark = mark;
    st->havePeek = false;
  } else if (s != host::DB_NOT_FOUND) {
    ForgetOwnWalk(v);
  }
  return OwnRowByKey(v, s);
}

// Writes the own image as the row of its key: rewritten when it exists,
// inserted when the base record has none yet. Reported; mapped.
host::Status WriteOwnRow(ViewInstance* v) {
  ForgetOwnWalk(v);
  const host::TableHandle h = OwnTable(v);
  if (h == 0) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  host::Status s = host::tblRelease(v->wLinkNo, h, 0, OwnImage(v), OwnSize(v));
  if (s == host::VIEW_OK) s = host::tblUpdate(v->wLinkNo, h, OwnImage(v), OwnSize(v));
  else if (s == host::DB_NOT_FOUND) s = host::tblInsert(v->wLinkNo, h, OwnImage(v), OwnSize(v));
  return mapDatabaseError(v->wLinkNo, dbErrorV(v, s));
}

// Deletes the own row of the image's key; a missing row is no error.
host::Status DeleteOwnRow(ViewInstance* v) {
  ForgetOwnWalk(v);
  const host::TableHandle h = OwnTable(v);
  if (h == 0) return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  host::Status s = host::tblRelease(v->wLinkNo, h, 0, OwnImage(v), OwnSize(v));
  if (s == host::DB_NOT_FOUND) return host::VIEW_OK;
  if (s == host::VIEW_OK) s = host::tblDelete(v->wLinkNo, h);
  return mapDatabaseError(v->wLinkNo, dbErrorV(v, s));
}

// The own record's starting values (the key kept from the base).
host::Status InitOwn(ViewInstance* v, int32_t flags) {
  host::Status s = InitBodyGen(v, flags);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, CopyBaseKey(v));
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

// --- browse, fetch and filter count ---------------------------------------------------------

bool LookupField(void* ctx, const char* name, size_t len, host::FilterField* out) {
  auto* v = static_cast<ViewInstance*>(ctx);
  const ExtensionDef& e = Def(v);
  for (int i = 0; i < e.ownCount; ++i) {
    const host::FieldEntry& f = FieldDef(*v->desc, e.ownFields[i]);
    const std::string own = Trimmed(f.name, sizeof f.name);
    if (own.size() == len && std::memcmp(own.data(), name, len) == 0) {
      if (host::fieldIsSecret(f)) return false;  // no filter tests a secret
      out->id = static_cast<int32_t>(e.ownFieldIds[i]);
      out->type = f.type;
      out->size = f.wLength;
      out->decimals = f.decimals;
      out->stored = false;  // the base cannot test it
      return true;
    }
  }
  for (const BaseField& f : State(v)->fields) {
    if (f.name.size() != len || std::memcmp(f.name.data(), name, len) != 0) continue;
    out->id = f.id;
    out->type = f.type[0];
    out->size = f.type[1];
    out->decimals = f.type[2];
    out->stored = true;
    return true;
  }
  return false;
}

bool BaseName(void* ctx, int32_t id, std::string* name) {
  const BaseField* f = FindBaseField(State(static_cast<ViewInstance*>(ctx)), id);
  if (f == nullptr) return false;
  *name = f->name;
  return true;
}

// The value of field `id` of the joined record: an own field from the own
// image, a base field asked of the base once per record.
const void* JoinedValue(void* ctx, int32_t id) {
  auto* v = static_cast<ViewInstance*>(ctx);
  if (const int32_t n = OwnField(v, id)) return FieldData(v, n, v->images);
  ExtensionState* st = State(v);
  for (size_t i = 0; i < st->fields.size(); ++i) {
    if (st->fields[i].id != id) continue;
    if (!st->have[i]) {
      st->values[i].assign(st->fields[i].type[1], 0);
      if (host::isError(viewExtendedGet(st->base, id, st->values[i].data(),
                                        static_cast<int32_t>(st->values[i].size()))))
        return nullptr;
      st->have[i] = true;
    }
    return st->values[i].data();
  }
  return nullptr;
}

// Compiles `text` against base and own fields and renders the part the
// base can test in its names. Errors are reported (the host's filter
// report) and answered mapped; *out is then nullptr.
host::Status CompileJoined(ViewInstance* v, const char* text, host::FilterHolder* out,
                           std::string* baseText, bool* evaluate) {
  host::FilterError err;
  host::Status s =
      host::filterCompile(text != nullptr ? text : "", LookupField, v, out->out(), &err);
  if (s != host::VIEW_OK)
    return mapFilterError(kFilterOpCompile, filterErrorV(v, kFilterOpCompile, s));
  *evaluate = !host::filterRefersOnlyStored(out->get());
  host::FilterHolder reduced;
  const host::Filter* rendered = out->get();
  if (*evaluate) {
    reduced.reset(host::filterReduce(out->get()));
    if (reduced.get() == nullptr)
      return mapFilterError(kFilterOpCopy,
                            filterErrorV(v, kFilterOpCopy, host::VIEW_NO_FILTER_MEMORY));
    rendered = reduced.get();
  }
  baseText->clear();
  s = host::filterRender(rendered, BaseName, v, baseText);
  if (s != host::VIEW_OK)
    return mapFilterError(kFilterOpRender, filterErrorV(v, kFilterOpRender, s));
  return host::VIEW_OK;
}

// Issues the browse of the state on the base: a plain browse, or a filter
// selection in the order and with the flags it was asked with; a ranged
// one with the range's conditions added.
host::Status BaseBrowse(ViewInstance* v) {
  ExtensionState* st = State(v);
  st->rebrowse = false;
  // A new walk of the base: the own rows are read by key until one starts
  // the own table's walk beside it.
  ForgetOwnWalk(v);
  st->inOrderOff = false;
  std::string ranged;
  const char* text = st->baseText.c_str();
  if (st->ranged) {
    ranged = st->baseText.empty() ? st->rangeText : "(" + st->baseText + ") AND " + st->rangeText;
    text = ranged.c_str();
  }
  st->browsing = true;
  st->firstFetch = true;
  // From build 50A on the base is browsed by a filter selection in the
  // current order (a plain browse asks its direction in bit 0); an older
  // base knows only the plain browse.
  if (BaseAtLeast(st, "50A")) {
    const int32_t key = st->filterSelect ? st->selectKey : st->order;
    const int32_t flags = st->filterSelect ? st->selectFlags : (st->ascending ? 1 : 0);
    return viewExtendedFilterSelect(st->base, key, text, flags);
  }
  return viewExtendedBrowse(st->base, text, st->ascending);
}

// Own fields count as the stored ones here: the filter reduced with this
// lookup keeps the conditions on own fields that every match satisfies.
bool LookupOwnPart(void* ctx, const char* name, size_t len, host::FilterField* out) {
  if (!LookupField(ctx, name, len, out)) return false;
  out->stored = !out->stored;
  return true;
}

bool OwnName(void* ctx, int32_t id, std::string* name) {
  auto* v = static_cast<ViewInstance*>(ctx);
  const int32_t n = OwnField(v, id);
  if (n == 0) return false;
  const host::FieldEntry& f = FieldDef(*v->desc, n);
  *name = Trimmed(f.name, sizeof f.name);
  return true;
}

// An own field's value in the starting image (ctx: the instance).
const void* StartingValue(void* ctx, int32_t id) {
  auto* v = static_cast<ViewInstance*>(ctx);
  const int32_t n = OwnField(v, id);
  if (n == 0 || v->desc->attrs[n].tblNo != 0) return nullptr;
  const host::FieldEntry& f = FieldDef(*v->desc, n);
  const std::vector<unsigned char>& start = State(v)->startOwn;
  if (static_cast<size_t>(f.offset) + f.wLength > start.size()) return nullptr;
  return start.data() + f.offset;
}

// Sets up the key range of the browse just compiled when it may have one
// (ExtensionState::ownPart); any doubt leaves the browse without it.
void PrepareRange(ViewInstance* v, const char* text) {
  ExtensionState* st = State(v);
  host::filterFree(st->ownPart);
  st->ownPart = nullptr;
  st->rangePending = st->ranged = st->emptyRange = false;
  if (!st->evaluate || st->filter == nullptr || !st->filterSelect || st->selectKey != 0 ||
      st->keySegments != 1 || OwnTable(v) == 0 || st->startOwn.size() != OwnSize(v))
    return;
  const BaseField* key = FindBaseField(st, st->keyFields[0]);
  if (key == nullptr || key->type[0] != host::kTypeText) return;
  host::FilterHolder whole;
  host::FilterError err;
  if (host::filterCompile(text != nullptr ? text : "", LookupOwnPart, v, whole.out(), &err) !=
      host::VIEW_OK)
    return;
  host::FilterHolder own;
  own.reset(host::filterReduce(whole.get()));
  if (own.get() == nullptr || host::filterIsEmpty(own.get())) return;
  // A base record without its own row reads as the starting values; they
  // must fail the conditions, or such records could match anywhere.
  if (host::filterEvaluate(own.get(), StartingValue, v) != host::FILTER_NO_MATCH) return;
  // Every own field the conditions name must be a field of the own table.
  const TableDef& table = v->desc->tables[0];
  const ExtensionDef& e = Def(v);
  for (int i = 0; i < e.ownCount; ++i) {
    const host::FieldEntry& f = FieldDef(*v->desc, e.ownFields[i]);
    if (v->desc->attrs[e.ownFields[i]].tblNo != 0) return;
    bool found = false;
    for (uint16_t t = 0; t < table.spec->fieldCount && !found; ++t)
      found = std::memcmp(table.fields[t].name, f.name, sizeof f.name) == 0;
    if (!found) return;
  }
  host::Filter* bound = nullptr;
  if (host::tblBindFilter(v->wLinkNo, OwnTable(v), own.get(), OwnName, v, &bound, &err) !=
          host::VIEW_OK ||
      bound == nullptr) {
    host::filterFree(bound);
    return;
  }
  st->ownPart = bound;
  st->rangePending = true;
}

// The base key of the first (or, with last, the last) own row in key
// order that satisfies the own conditions into *key; *found false when
// there is none. 0, or the table's failure.
host::Status OwnRowEnd(ViewInstance* v, bool last, std::vector<unsigned char>* key, bool* found) {
  ExtensionState* st = State(v);
  *found = false;
  ForgetOwnWalk(v);
  st->ownDescending = last;
  st->scan.assign(OwnSize(v), 0);
  const host::Status s =
      host::tblBrowseCompiled(v->wLinkNo, OwnTable(v), 0, st->scan.data(), st->scan.size(), 0,
                              last ? host::kBrowseDescending : 0, st->ownPart);
  if (s == host::DB_END_OF_TABLE) return host::VIEW_OK;
  if (s != host::VIEW_OK) return s;
  const host::FieldEntry& keyField = FieldDef(*v->desc, Def(v).keyField);
  const unsigned char* at = st->scan.data() + keyField.offset;
  key->assign(at, at + st->keySizes[0]);
  *found = true;
  return host::VIEW_OK;
}

// The condition "key op value" on the base's key field.
std::string KeyCondition(const ExtensionState* st, const char* op,
                         const std::vector<unsigned char>& value) {
  const BaseField* key = FindBaseField(st, st->keyFields[0]);
  host::FilterField ff{};
  ff.id = key->id;
  ff.type = key->type[0];
  ff.size = key->type[1];
  ff.decimals = key->type[2];
  ff.stored = true;
  std::vector<unsigned char> padded(ff.size, ' ');
  std::memcpy(padded.data(), value.data(), std::min(value.size(), padded.size()));
  std::string out;
  if (host::filterRenderCondition(key->name, op, ff, padded.data(), &out) != host::VIEW_OK)
    return std::string();
  return out;
}

// The conditions "key lowOp low AND key highOp high" on the base's key
// field; empty when either does not render.
std::string KeyRange(const ExtensionState* st, const char* lowOp,
                     const std::vector<unsigned char>& low, const char* highOp,
                     const std::vector<unsigned char>& high) {
  const std::string from = KeyCondition(st, lowOp, low), to = KeyCondition(st, highOp, high);
  if (from.empty() || to.empty()) return std::string();
  return from + " AND " + to;
}

// Compares two base key values as the filters compare texts.
int CompareKeys(const ExtensionState* st, const std::vector<unsigned char>& a,
                const std::vector<unsigned char>& b) {
  host::FilterField ff{};
  ff.type = host::kTypeText;
  ff.size = st->keySizes[0];
  std::vector<unsigned char> x(ff.size, ' '), y(ff.size, ' ');
  std::memcpy(x.data(), a.data(), std::min(a.size(), x.size()));
  std::memcpy(y.data(), b.data(), std::min(b.size(), y.size()));
  const auto n = [&](const std::vector<unsigned char>& t) {
    size_t k = t.size();
    while (k > 0 && (t[k - 1] == ' ' || t[k - 1] == '\0')) --k;
    return k;
  };
  const size_t nx = n(x), ny = n(y);
  const int c = std::memcmp(x.data(), y.data(), std::min(nx, ny));
  if (c != 0) return c < 0 ? -1 : 1;
  return nx < ny ? -1 : nx > ny ? 1 : 0;
}

// Issues the base's browse again with the range of the state, the base's
// notifications held back (the client asked for one browse).
// With fallback, a base that refuses the ranged browse gets the browse as
// issued; without, the range is dropped and the failure answered.
host::Status RangedBrowse(ViewInstance* v, bool fallback) {
  ExtensionState* st = State(v);
  st->ranged = true;
  st->quiet = true;
  host::Status s = BaseBrowse(v);
  if (host::isError(s)) {
    st->ranged = false;
    if (fallback) s = BaseBrowse(v);
  }
  st->quiet = false;
  return s;
}

// Takes the range at the first fetch. Without one (no conditions, a
// failure reading the own rows, a key that does not render) the browse
// goes on as issued.
host::Status TakeRange(ViewInstance* v) {
  ExtensionState* st = State(v);
  st->rangePending = false;
  std::vector<unsigned char> low, high;
  bool found = false;
  if (OwnRowEnd(v, false, &low, &found) != host::VIEW_OK) return host::VIEW_OK;
  std::string text;
  if (!found) {
    // No own row satisfies the conditions: nothing below the smallest key.
    low.assign(st->keySizes[0], ' ');
    high = low;
    text = KeyCondition(st, "<", low);
    st->emptyRange = true;
  } else {
    if (OwnRowEnd(v, true, &high, &found) != host::VIEW_OK || !found) return host::VIEW_OK;
    text = KeyRange(st, ">=", low, "<=", high);
    st->emptyRange = false;
  }
  if (text.empty()) return host::VIEW_OK;
  st->lowKey = std::move(low);
  st->highKey = std::move(high);
  st->rangeText = std::move(text);
  return RangedBrowse(v, true);
}

// The base ended within the range: asks the own rows again for one that
// has come to satisfy the conditions beyond the range's far end (in the
// browse's direction). *more true when the browse was carried on past
// the range (then 0 or the base's status).
host::Status ExtendRange(ViewInstance* v, bool* more) {
  ExtensionState* st = State(v);
  *more = false;
  const bool up = st->ascending;
  std::vector<unsigned char> end;
  bool found = false;
  if (OwnRowEnd(v, up, &end, &found) != host::VIEW_OK || !found) return host::VIEW_OK;
  std::string text;
  if (st->emptyRange) {
    std::vector<unsigned char> other;
    if (OwnRowEnd(v, !up, &other, &found) != host::VIEW_OK || !found) return host::VIEW_OK;
    st->lowKey = up ? other : end;
    st->highKey = up ? end : other;
    st->emptyRange = false;
    text = KeyRange(st, ">=", st->lowKey, "<=", st->highKey);
    if (text.empty()) return host::VIEW_OK;
  } else if (up) {
    if (CompareKeys(st, end, st->highKey) <= 0) return host::VIEW_OK;
    text = KeyRange(st, ">", st->highKey, "<=", end);
    if (text.empty()) return host::VIEW_OK;
    st->highKey = end;
  } else {
    if (CompareKeys(st, end, st->lowKey) >= 0) return host::VIEW_OK;
    text = KeyRange(st, ">=", end, "<", st->lowKey);
    if (text.empty()) return host::VIEW_OK;
    st->lowKey = end;
  }
  st->rangeText = std::move(text);
  const host::Status s = RangedBrowse(v, false);
  *more = !host::isError(s);
  return host::VIEW_OK;
}

// Ops 18 and -10052: the filter compiled and split, then the base's browse.
host::Status Browse(ViewInstance* v, const char* text, bool select, int32_t key, int32_t flags,
                    bool ascending) {
  ExtensionState* st = State(v);
  host::filterFree(st->filter);
  st->filter = nullptr;
  host::filterFree(st->ownPart);
  st->ownPart = nullptr;
  st->rangePending = st->ranged = false;
  st->failed = 0;
  st->baseText.clear();
  st->evaluate = false;
  st->filterSelect = select;
  st->selectKey = key;
  st->selectFlags = flags;
  st->ascending = ascending;
  host::FilterHolder f;
  host::Status s = CompileJoined(v, text, &f, &st->baseText, &st->evaluate);
  if (host::isError(s)) {
    st->failed = s;
    st->baseText.clear();
    return s;
  }
  st->filter = f.get();
  *f.out() = nullptr;  // kept by the state
  v->located = false;
  PrepareRange(v, text);
  return host::mergeStatus(s, BaseBrowse(v));
}

host::Status ExtBrowse(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return Browse(v, static_cast<const char*>(r->lpArg1), false, 0, 0, (r->wParam & 0xFFFF) != 0);
}

host::Status ExtFilterSelect(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                             int32_t) {
  return Browse(v, static_cast<const char*>(r->lpArg1), true, static_cast<int32_t>(r->lParam),
                r->lField, (r->lField & 0x1) != 0);
}

// The base's next record of the browse: op 19, 33 or -10051. The first
// fetch of a browse is a filter fetch (the lock asked passed in bit 0) on a
// base of build 50A or later, and an init followed by op 19 or 33 on an
// older one.
host::Status BaseNext(ViewInstance* v, int32_t op, int32_t flags) {
  ExtensionState* st = State(v);
  const CompositeSlot& b = st->base;
  const bool lock = op == host::OP_FETCH_LOCK || (op == host::OP_FILTER_FETCH && (flags & 0x1));
  if (st->firstFetch) {
    st->firstFetch = false;
    if (BaseAtLeast(st, "50A"))
      return Mapped(host::OP_FILTER_FETCH,
                    host::viewFilterFetch(RvhOf(b), ViewOf(b), lock ? 1 : 0));
    const host::Status i = viewExtendedInit(b);
    if (host::isError(i)) return i;
    if (lock) return Mapped(host::OP_FETCH_LOCK, host::viewFetchLock(RvhOf(b), ViewOf(b)));
    return viewExtendedFetch(b);
  }
  switch (op) {
    case host::OP_FETCH_LOCK: return Mapped(op, host::viewFetchLock(RvhOf(b), ViewOf(b)));
    case host::OP_FILTER_FETCH:
      return Mapped(op, host::viewFilterFetch(RvhOf(b), ViewOf(b), flags));
    default: return viewExtendedFetch(b);
  }
}

// Whether the base's browse walks its key 0 upwards, the own table's order:
// the key a browse selects in (a filter selection's own, or the order
// set), as BaseBrowse issues it.
bool InKeyOrder(const ExtensionState* st) {
  const int32_t key = st->filterSelect && BaseAtLeast(st, "50A") ? st->selectKey : st->order;
  return key == 0 && st->ascending;
}

// Tests the joined record against the whole filter: 0 match,
// FILTER_NO_MATCH, or a reported error (mapped).
host::Status Matches(ViewInstance* v, const host::Filter* f) {
  ExtensionState* st = State(v);
  std::fill(st->have.begin(), st->have.end(), false);
  const host::Status e = host::filterEvaluate(f, JoinedValue, v);
  if (e == host::VIEW_OK || e == host::FILTER_NO_MATCH) return e;
  return mapFilterError(kFilterOpEvaluate, filterErrorV(v, kFilterOpEvaluate, e));
}

// Fetches base records until one matches the whole filter; each with its
// own row (a missing one reads as the own fields' starting values).
host::Status FetchNext(ViewInstance* v, int32_t op, int32_t flags) {
  ExtensionState* st = State(v);
  if (st->failed != 0) return st->failed;
  if (st->rebrowse) {
    // The browse starts over, and with it the range.
    st->ranged = false;
    st->rangePending = st->ownPart != nullptr;
    const host::Status b = BaseBrowse(v);
    if (host::isError(b)) return b;
  }
  if (st->rangePending) {
    const host::Status b = TakeRange(v);
    if (host::isError(b)) return b;
  }
  const bool lock = op == host::OP_FETCH_LOCK || (op == host::OP_FILTER_FETCH && (flags & 0x1));
  for (;;) {
    host::Status s = BaseNext(v, op, flags);
    if (s == host::VIEW_END && st->ranged) {
      bool more = false;
      const host::Status e = ExtendRange(v, &more);
      if (host::isError(e)) return e;
      if (more) continue;
    }
    if (host::isError(s)) {
      v->located = false;
      return s;
    }
    s = host::mergeStatus(s, InKeyOrder(st) ? ReadOwnRowInOrder(v) : ReadOwnRow(v, lock));
    if (host::isError(s)) return s;
    if (!st->evaluate || st->filter == nullptr) return s;
    const host::Status m = Matches(v, st->filter);
    if (m == host::VIEW_OK) return s;
    if (m != host::FILTER_NO_MATCH) return m;
  }
}

host::Status ExtFetch(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return FetchNext(v, r->op, r->lField);
}

// Op -10053. A filter on base fields only is the base's count; one that
// names an own field is counted by walking the base's matches of its
// reduced filter and testing each joined record, so the count is exact.
// Either way the browse position starts over.
host::Status ExtFilterCount(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  auto* out = static_cast<uint32_t*>(r->lpArg2);
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  *out = 0;
  ExtensionState* st = State(v);
  host::FilterHolder f;
  std::string baseText;
  bool evaluate = false;
  const char* text = static_cast<const char*>(r->lpArg1);
  host::Status s;
  if (text == nullptr && st->filter != nullptr) {
    f.reset(host::filterCopy(st->filter));
    if (f.get() == nullptr) return host::VIEW_NO_FILTER_MEMORY;
    baseText = st->baseText;
    evaluate = st->evaluate;
    s = host::VIEW_OK;
  } else {
    s = CompileJoined(v, text != nullptr ? text : "", &f, &baseText, &evaluate);
  }
  if (host::isError(s)) return s;
  const CompositeSlot& b = st->base;
  if (!evaluate) {
    uint32_t n = 0;
    s = Mapped(host::OP_FILTER_COUNT,
               host::viewFilterCount(RvhOf(b), ViewOf(b), baseText.c_str(), r->lField,
                                     reinterpret_cast<int32_t*>(&n)));
    if (!host::isError(s)) *out = n;
    st->rebrowse = true;
    return s;
  }
  st->rebrowse = true;
  s = viewExtendedBrowse(b, baseText.c_str(), true);
  if (host::isError(s)) return s;
  uint32_t n = 0;
  for (;;) {
    s = viewExtendedFetch(b);
    if (s == host::VIEW_END) break;
    if (host::isError(s)) return s;
    s = ReadOwnRow(v, false);
    if (host::isError(s)) return s;
    const host::Status m = Matches(v, f.get());
    if (m == host::VIEW_OK) ++n;
    else if (m != host::FILTER_NO_MATCH) return m;
  }
  *out = n;
  v->located = false;
  return host::VIEW_OK;
}

// Op -10050. The records that satisfy the filter (the current browse's
// when the text is null) are found first, in the base's order, and their
// keys kept; then, in one transaction, a filter on base fields only is the
// base's own filter delete (with the caller's flags), while one that names
// an own field deletes each found record from the base by its key; either
// way the own rows of the found keys go with them. A failure rolls both
// back. The browse starts over afterwards.
host::Status ExtFilterDelete(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                             int32_t) {
  ExtensionState* st = State(v);
  const CompositeSlot& b = st->base;
  host::FilterHolder f;
  std::string baseText;
  bool evaluate = false;
  const char* text = static_cast<const char*>(r->lpArg1);
  host::Status s = host::VIEW_OK;
  if (text == nullptr && st->filter != nullptr) {
    f.reset(host::filterCopy(st->filter));
    if (f.get() == nullptr) return host::VIEW_NO_FILTER_MEMORY;
    baseText = st->baseText;
    evaluate = st->evaluate;
  } else {
    s = CompileJoined(v, text != nullptr ? text : "", &f, &baseText, &evaluate);
    if (host::isError(s)) return s;
  }
  st->rebrowse = true;
  v->located = false;

  const host::FieldEntry& keyField = FieldDef(*v->desc, Def(v).keyField);
  const size_t keyAt = keyField.offset, keySize = keyField.wLength;
  return FilterDeleteRun(v, FilterDeleteKind::kThroughBase, 0, [&]() -> host::Status {
    std::vector<std::vector<unsigned char>> keys;
    host::Status w = viewExtendedBrowse(b, baseText.c_str(), true);
    if (host::isError(w)) return w;
    for (;;) {
      w = viewExtendedFetch(b);
      if (w == host::VIEW_END) break;
      if (host::isError(w)) return w;
      if (evaluate) {
        w = ReadOwnRow(v, false);
        if (host::isError(w)) return w;
        const host::Status m = Matches(v, f.get());
        if (m == host::FILTER_NO_MATCH) continue;
        if (m != host::VIEW_OK) return m;
      } else {
        w = CopyBaseKey(v);
        if (host::isError(w)) return w;
      }
      keys.emplace_back(OwnImage(v) + keyAt, OwnImage(v) + keyAt + keySize);
    }
    if (!evaluate) {
      w = viewExtendedFilterDelete(b, baseText.c_str(), r->lField);
      if (host::isError(w)) return w;
    }
    for (const std::vector<unsigned char>& key : keys) {
      if (evaluate) {
        size_t at = 0;
        w = host::VIEW_OK;
        for (uint16_t i = 0; i < st->keySegments && !host::isError(w); ++i) {
          w = viewExtendedPut(b, st->keyFields[i], key.data() + at, st->keySizes[i], false);
          at += st->keySizes[i];
        }
        if (!host::isError(w)) w = viewExtendedRead(b);
        if (!host::isError(w)) w = viewExtendedDelete(b);
        if (host::isError(w)) return w;
      }
      std::memcpy(OwnImage(v) + keyAt, key.data(), keySize);
      w = DeleteOwnRow(v);
      if (host::isError(w)) return w;
    }
    return host::VIEW_OK;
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

}  // namespace

host::Status CopyBaseKey(ViewInstance* v) {
  const ExtensionState* st = State(v);
  if (st == nullptr || st->base.view == nullptr) return host::VIEW_OK;
  const ExtensionDef& e = Def(v);
  const host::FieldEntry& key = FieldDef(*v->desc, e.keyField);
  unsigned char* out = FieldData(v, e.keyField, v->images);
  std::memset(out, ' ', key.wLength);
  size_t at = 0;
  for (uint16_t i = 0; i < st->keySegments; ++i) {
    const size_t n = st->keySizes[i];
    if (at + n > key.wLength) return host::VIEW_BAD_SIZE;
    const host::Status s =
        viewExtendedGet(st->base, st->keyFields[i], out + at, static_cast<int32_t>(n));
    if (host::isError(s)) return s;
    at += n;
  }
  return host::VIEW_OK;
}

namespace {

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
