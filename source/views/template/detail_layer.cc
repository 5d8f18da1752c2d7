// The detail-view layer (detail_layer.h): open, close and compose, the
// record's get, put and dirty, order, the deletes of lines, and the
// dispatch table that routes every detail operation to its handler. The
// line cache itself (detail_lines.h) is in detail_lines.cc, the record
// operations and the fetch in detail_records.cc, numbering, post, cancel
// and rekey in detail_post.cc.
//
// Map: open, close, compose; get, put, dirty; order, delete all and
// filter delete; the handler table; layer queries; the layer's record.
#include "detail_layer.h"

#include <cstring>
#include <new>
#include <vector>

#include "composites.h"
#include "detail_lines.h"
#include "detail_lookup.h"
#include "field_access.h"
#include "field_info.h"
#include "filter_delete.h"
#include "host/filter.h"
#include "host/revlist.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "notify.h"
#include "open.h"
#include "rights.h"
#include "view_browse.h"
#include "viewcalls.h"

namespace tmpl {
namespace dtl {

// --- open, close, compose ----------------------------------------------------------------

namespace {

host::Status AttachState(ViewInstance* v) {
  auto* st = new (std::nothrow) DetailState();
  if (st == nullptr) return NoMemory(v);
  v->detailState = st;
  st->hasRevisions = (v->readAhead == 0 && (v->openFlags & kOpenNoLineCache) == 0) ? 1 : 0;
  st->work.assign(RecordSize(v), 0);
  st->before.assign(RecordSize(v), 0);
  if (v->desc->storedTableCount == 0) return host::VIEW_OK;
  host::Status s = LoadOuter(v, st);
  if (s == host::VIEW_OK) s = RevisionInnerCreate(v, st);
  return s;
}

void ReleaseState(ViewInstance* v) {
  DetailState* st = State(v);
  if (st == nullptr) return;
  FreeLists(st);
  delete st;
  v->detailState = nullptr;
}

host::Status DtlOpen(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t size) {
  const host::Status s = r->op == host::OP_OPEN ? genOpen(d, r) : genInstanceOpenOp(d, r, size);
  auto* v = static_cast<ViewInstance*>(r->lpv);
  if (host::isError(s) || v == nullptr) return s;
  const host::Status t = AttachState(v);
  if (t == host::VIEW_OK) return s;
  ReleaseState(v);
  genClose(v);
  r->lpv = nullptr;
  return mapDatabaseError(static_cast<uint16_t>(r->wParam & 0xFFFF), t);
}

host::Status DtlClose(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  ReleaseState(v);
  return genClose(v);
}

// Compose: the header in slot 0; its key must leave the line number.
host::Status DtlCompose(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  const auto* list = static_cast<const host::CompositeHandle*>(r->lpArg1);
  host::Status s = genCompose(v, r->lParam > 0 ? list : nullptr);
  if (host::isError(s) || !HeaderAttached(v) || !OrderHasHeaderPrefix(v)) return s;
  DetailState* st = State(v);
  if (st != nullptr) RevisionScope(v, st);
  char name[32];
  uint16_t segments = 0;
  int32_t fields[kMaxViewKeySegments] = {};
  const host::Status k = viewExtendedKey(v->composites[0], 0, name, &segments, fields);
  if (host::isError(k)) return mapViewError(host::OP_COMPOSE, k);
  if (segments >= v->desc->keys[0].segmentCount) {
    ErrorComposition(v, TextArg::Number(kTextCompose),
                     TextArg::Text(v->desc->composites[0].viewId));
    // A refused header is not kept: its key would not position the lines.
    DetachComposite(v, 0);
    return host::VIEW_COMPOSE_REFUSED;
  }
  return s;
}

// --- get, put, dirty ---------------------------------------------------------------------

host::Status DtlGet(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  if (r->lField != kPseudoUnposted)
    return genGet(v, r->lField, r->lpArg1, static_cast<int32_t>(r->lParam));
  if (r->lpArg1 == nullptr || r->lParam < 2) return host::VIEW_BAD_SIZE;
  // 1 while any change waits (a count's low bit would hide an even number
  // of pending lines).
  const uint16_t flag = DetailPendingCount(v) != 0 ? 1 : 0;
  std::memset(r->lpArg1, 0, static_cast<size_t>(r->lParam));
  std::memcpy(r->lpArg1, &flag, sizeof flag);
  return host::VIEW_OK;
}

// Put: after the value is stored, a changed header key field moves the
// detail to another header and its pending lines go.
host::Status DtlPut(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  const int32_t n = r->lField;
  host::Status s =
      genPut(v, n, r->lpArg1, static_cast<int32_t>(r->lParam), (r->wParam & 0xFFFF) != 0);
  DetailState* st = State(v);
  if (st == nullptr || host::isError(s)) return s;
  if (n == kPseudoWord993 || n == kPseudoWord997) {
    host::rvlSetMode(st->innerList, ModeSwitch(v));
    host::rvlSetMode(st->outerList, ModeSwitch(v));
    return s;
  }
  // The header key fields are segments of the current order whenever it
  // begins with the header key.
  if (!v->call.valueChanged || !FieldValid(*v->desc, n) || !IsHeaderKeyField(v, n) ||
      !OrderHasHeaderPrefix(v))
    return s;
  host::Status t = host::VIEW_OK;
  if (st->hasRevisions) {
    t = DropPending(v, st);
    if (t == host::VIEW_OK) t = NotifyFire(v, host::REVISION_CANCELLED, 1, 1);
  }
  if (!host::isError(t)) t = host::mergeStatus(t, InitBodyGen(v, 8));
  return host::mergeStatus(s, mapViewError(host::OP_PUT, t));
}

host::Status DtlDirty(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const int32_t changed = v->recordChanged ? 1 : 0;
  std::memcpy(r->lpArg1, &changed, sizeof changed);
  return host::VIEW_OK;
}

// --- order, delete all, filter delete ----------------------------------------------------

host::Status DtlOrder(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return DtlOrderTo(v, static_cast<int32_t>(r->lParam));
}

}  // namespace

host::Status DtlOrderTo(ViewInstance* v, int32_t k) {
  if (k == v->currentKey) return host::VIEW_OK;
  if (k < 0 || k >= v->desc->keyCount) {
    ErrorKeyIndex(v, k);
    return host::VIEW_BAD_KEY;
  }
  host::Status s = OrderBody(v, 0, k);
  DetailState* st = State(v);
  if (host::isError(s) || st == nullptr) return s;
  // The lists follow the order: pending lines are dropped.
  FreeLists(st);
  st->postLog.clear();
  host::Status t = LoadOuter(v, st);
  if (t == host::VIEW_OK) t = RevisionInnerCreate(v, st);
  if (t != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, t);
  return s;
}

namespace {

host::Status DtlDeleteAll(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                          int32_t size) {
  DetailState* st = State(v);
  if (st == nullptr) return OpDeleteAll(d, v, r, size);
  RevisionInnerCancel(st);
  st->postLog.clear();
  host::Status s = OpDeleteAll(d, v, r, size);
  const host::Status t = RevisionInnerCreate(v, st);
  if (t != host::VIEW_OK && !host::isError(s)) s = mapDatabaseError(v->wLinkNo, t);
  return s;
}

// The lines of `list` that a browse with filter `f` (nullptr: none)
// fetches, in key order: while the order begins with the header's key,
// the lines of the header `f` names, or when it names none of the record's
// (the first headerPrefixSegs segments), from the first line on in key 0
// and from the record in other orders, as a browse starts; each tested
// with its calculated fields. The record image is left as it was.
host::Status CollectLines(ViewInstance* v, DetailState* st, host::RevListId list,
                          const host::Filter* f, std::vector<std::vector<unsigned char>>* out) {
  const size_t size = RecordSize(v);
  std::vector<unsigned char> held(v->images[0], v->images[0] + size);
  unsigned char* key = st->work.data();
  std::memcpy(key, v->images[0], size);
  FilterHeaderKey(v, f, key);
  RevisionScope(v, st);
  if (v->currentKey == 0) SetLineBound(v, key, true);
  host::Status s = host::rvlPosition(list, key, size, 1);
  host::Status kept = host::VIEW_OK;
  while (s == host::VIEW_OK) {
    s = host::rvlNext(list, st->work.data(), size);
    if (s != host::VIEW_OK) break;
    if (f != nullptr) {
      std::memcpy(v->images[0], st->work.data(), size);
      if (v->desc->hooks.calcFields != nullptr) v->desc->hooks.calcFields(v);
      const host::Status e = host::filterEvaluate(f, FilterFieldValue, v);
      if (e == host::FILTER_NO_MATCH) continue;
      if (e != host::VIEW_OK) {
        kept = filterErrorV(v, kFilterOpEvaluate, e);
        break;
      }
    }
    out->push_back(st->work);
  }
  std::memcpy(v->images[0], held.data(), size);
  if (kept != host::VIEW_OK) return kept;
  if (s != host::DB_END_OF_TABLE) return LineCacheError(v, list, s);
  return host::VIEW_OK;
}

// Filter count (-10053): the lines a browse with the filter fetches (the
// current browse's filter without a text), pending ones included.
host::Status DtlFilterCount(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                            int32_t size) {
  DetailState* st = State(v);
  if (st == nullptr || st->outerList == 0) return OpFilterCount(d, v, r, size);
  if (r->lpArg2 == nullptr) return host::VIEW_BAD_SIZE;
  uint32_t count = 0;
  std::memcpy(r->lpArg2, &count, sizeof count);
  host::FilterHolder f;
  host::Status s = OperationFilter(v, static_cast<const char*>(r->lpArg1), &f);
  if (s != host::VIEW_OK) return s;
  s = GetHeaderKey(v);
  if (host::isError(s)) return s;
  std::vector<std::vector<unsigned char>> lines;
  s = CollectLines(v, st, ReadList(st), f.get(), &lines);
  if (s != host::VIEW_OK) return s;
  count = static_cast<uint32_t>(lines.size());
  std::memcpy(r->lpArg2, &count, sizeof count);
  BrowseReset(v);
  v->locked = false;
  return host::VIEW_OK;
}

// Filter delete (-10050): without a filter the lines of the current header
// (the header's cascade), with one the lines a browse with it fetches
// (CollectLines); pending lines are dropped first. Every line goes in one
// transaction (joined with the header's write).
host::Status DtlFilterDelete(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                             int32_t size) {
  DetailState* st = State(v);
  if (st == nullptr || st->outerList == 0) return OpFilterDelete(d, v, r, size);
  const auto* text = static_cast<const char*>(r->lpArg1);
  host::Status s = CheckRights(v, host::OP_FILTER_DELETE);
  if (s != host::VIEW_OK) return s;
  s = GetHeaderKey(v);
  if (host::isError(s)) return s;
  RevisionScope(v, st);
  host::Filter* f = nullptr;
  if (text != nullptr && *text != '\0') {
    s = CompileViewFilter(v, text, &f);
    if (s != host::VIEW_OK) return s;
  } else if (st->headerPrefixSegs == 0) {
    // No header key fixed: "the lines of the current header" would be
    // every line of every header.
    PostTemplateMessage(v->hpib, kMsgNoHeaderKey, TextArg::Text(d.viewId));
    return host::VIEW_CHECK_FAILED;
  }
  RevisionInnerCancel(st);
  st->postLog.clear();
  s = FilterDeleteRun(v, FilterDeleteKind::kOwnRecords, 0, [&]() -> host::Status {
    std::vector<std::vector<unsigned char>> lines;
    host::Status del = CollectLines(v, st, st->outerList, f, &lines);
    for (size_t i = 0; i < lines.size() && !host::isError(del); ++i) {
      const host::Status e = host::rvlDelete(st->outerList, lines[i].data(), RecordSize(v));
      if (e != host::VIEW_OK)
        del = mapDatabaseError(v->wLinkNo, LineCacheError(v, st->outerList, e));
    }
    return del;
  });
  host::filterFree(f);
  const host::Status t = RevisionInnerCreate(v, st);
  if (t != host::VIEW_OK && !host::isError(s)) s = mapDatabaseError(v->wLinkNo, t);
  return s;
}

// --- the handler table -------------------------------------------------------------------

// Every detail operation first settles a post that joined a transaction
// which has ended since (see CheckPostLog).
template <OpHandler H>
host::Status Settled(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  if (v != nullptr) {
    const host::Status s = CheckPostLog(v, State(v));
    if (host::isError(s)) return s;
  }
  return H(d, v, r, size);
}

struct DetailSlot {
  int32_t op;
  OpHandler handler;
};

constexpr DetailSlot kDetailOps[] = {
    {host::OP_OPEN, DtlOpen},
    {host::OP_INSTANCE_OPEN, DtlOpen},
    {host::OP_CLOSE, DtlClose},
    {host::OP_COMPOSE, Settled<DtlCompose>},
    {host::OP_GET, Settled<DtlGet>},
    {host::OP_PUT, Settled<DtlPut>},
    {host::OP_DIRTY, DtlDirty},
    {host::OP_EXISTS, Settled<DtlExists>},
    {host::OP_READ, Settled<DtlRead>},
    {host::OP_READ_LOCK, Settled<DtlRead>},
    {host::OP_INSERT, Settled<DtlWrite>},
    {host::OP_UPDATE, Settled<DtlWrite>},
    {host::OP_DELETE, Settled<DtlWrite>},
    {host::OP_FETCH, Settled<DtlFetch>},
    {host::OP_FETCH_LOCK, Settled<DtlFetch>},
    {host::OP_FILTER_FETCH, Settled<DtlFetch>},
    {host::OP_ORDER, Settled<DtlOrder>},
    {host::OP_BROWSE, Settled<DtlBrowse>},
    {host::OP_FILTER_SELECT, Settled<DtlBrowse>},
    {host::OP_POST, Settled<DtlPost>},
    {host::OP_REVISION_POST, Settled<DtlPost>},
    {host::OP_CANCEL, DtlCancel},
    {host::OP_REVISION_CANCEL, DtlCancel},
    {host::OP_REVISION_UNPOSTED, Settled<DtlUnposted>},
    {host::OP_REVISION_REKEY, Settled<DtlRekey>},
    {host::OP_DELETE_ALL, Settled<DtlDeleteAll>},
    {host::OP_FILTER_DELETE, Settled<DtlFilterDelete>},
    {host::OP_FILTER_COUNT, Settled<DtlFilterCount>},
    {host::OP_RECORD_CLEAR, Settled<DtlGenerate>},
    {host::OP_RECORD_GENERATE, Settled<DtlGenerate>},
};

}  // namespace
}  // namespace dtl

OpHandler DetailHandler(const ViewDescriptor& d, int32_t op) {
  if (d.layer != LayerKind::kDetail || d.storedTableCount == 0 || d.keyCount == 0) return nullptr;
  for (const dtl::DetailSlot& s : dtl::kDetailOps)
    if (s.op == op) return s.handler;
  return nullptr;
}

// --- layer queries -----------------------------------------------------------------------

namespace {

// Without the line cache a fetch walks the table: the header key is
// pinned there, so that the walk reads the current header's lines only
// (a line of another header that cannot be read fails no walk of this
// one).
int32_t DetailPinnedSegments(const ViewInstance* v) {
  const DetailState* st = dtl::State(v);
  if (st == nullptr || st->hasRevisions || !dtl::OrderHasHeaderPrefix(v)) return 0;
  return dtl::HeaderSegments(*v->desc);
}

}  // namespace

int32_t DetailKeptFields(const ViewInstance* v) {
  const DetailState* st = dtl::State(v);
  return st != nullptr ? st->headerPrefixSegs : 0;
}

host::RevListId DetailLineList(const ViewInstance* v) {
  const DetailState* st = dtl::State(v);
  return st != nullptr ? dtl::ReadList(st) : 0;
}

int32_t DetailPendingCount(const ViewInstance* v) {
  const DetailState* st = dtl::State(v);
  if (st == nullptr || !st->hasRevisions || st->innerList == 0) return 0;
  return host::rvlPending(st->innerList);
}

// --- the layer's record ------------------------------------------------------------------

namespace {

// Operation -10003 of a detail view: 1201, then with flag bit 0 and an
// attached header the header's words (the header's error at once).
host::Status DetailInstanceInfo(ViewInstance* v, int32_t flags, int32_t* words, int32_t* count) {
  int32_t n = 0;
  const bool header = CompositeCount(*v->desc) > 0 && CompositeKind(v, 0) == kCmpKindHeader &&
                      v->composites[0].view != nullptr;
  if ((flags & 1) && header) {
    const host::Status s = viewExtendedInstanceInfo(v->composites[0], flags, words + 1, &n);
    if (host::isError(s)) return s;
  }
  *count = n + 1;
  words[0] = 1201;
  return host::VIEW_OK;
}

}  // namespace

const LayerOps kDetailLayer = {
    .kind = LayerKind::kDetail,
    .name = "detail",
    .handler = DetailHandler,
    .pinnedSegments = DetailPinnedSegments,
    .keptFields = DetailKeptFields,
    .instanceInfo = DetailInstanceInfo,
    .composeTakesHeader = true,
    .quietPost = true,
};

}  // namespace tmpl
