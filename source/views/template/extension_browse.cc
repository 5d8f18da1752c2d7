// The extension layer's browse (extension_browse.h).
//
// Map: filter callbacks and the joined compile; the browse issued on the
// base; the key range; browse and filter select; fetch; filter count;
// filter delete.
#include "extension_browse.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "extension_own.h"
#include "field_access.h"
#include "filter_delete.h"
#include "host/browse.h"
#include "host/filter.h"
#include "host/record.h"
#include "host/statusmap.h"
#include "hostmap.h"
#include "messages.h"
#include "view_browse.h"
#include "viewcalls.h"

namespace tmpl::ext {
namespace {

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
    return mapFilterError(kFilterOpCompile, filterCompileErrorV(v, kFilterOpCompile, s, err));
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

}  // namespace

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

namespace {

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

}  // namespace

host::Status ExtBrowse(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return Browse(v, static_cast<const char*>(r->lpArg1), false, 0, 0, (r->wParam & 0xFFFF) != 0);
}

host::Status ExtFilterSelect(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                             int32_t) {
  return Browse(v, static_cast<const char*>(r->lpArg1), true, static_cast<int32_t>(r->lParam),
                r->lField, (r->lField & 0x1) != 0);
}

namespace {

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
  // No browse says which records to walk, here as in the template.
  if (!st->browsing) return RefuseFetchWithoutBrowse(v, op);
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

}  // namespace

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

}  // namespace tmpl::ext
