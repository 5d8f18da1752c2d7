// The detail-view layer and its line cache (detail_layer.h).
//
// Map: state and helpers; the lists (load, scope, cancel, errors); the
// header key; the post log; open, close, compose; get, put, dirty; read,
// exists, insert, update, delete; fetch; numbering; post and cancel;
// order, delete all and filter delete; the handler table.
#include "detail_layer.h"
#include "detail_lookup.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "composites.h"
#include "field_access.h"
#include "field_info.h"
#include "filter_delete.h"
#include "host/date.h"
#include "host/filter.h"
#include "host/link.h"
#include "host/revlist.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "notify.h"
#include "open.h"
#include "records.h"
#include "revisions.h"
#include "rights.h"
#include "table_layer.h"
#include "view_browse.h"
#include "viewcalls.h"

namespace tmpl {
namespace {

// --- state and helpers -------------------------------------------------------------------

}  // namespace

// One change a joined post moved into the table: what to put back into the
// pending lines should the caller's transaction be rolled back.
struct LoggedChange {
  uint16_t kind;                      // host::kRevInsert / kRevUpdate / kRevDelete
  std::vector<unsigned char> after;   // the line as written
  std::vector<unsigned char> before;  // the stored line before the change
};

struct DetailState {
  int32_t hasRevisions = 0;         // the line cache is in use
  host::RevListId outerList = 0;    // over the table
  host::RevListId innerList = 0;    // pending changes over outerList
  uint16_t headerPrefixSegs = 0;    // key segments fixed by the header
  uint16_t newLineMode = 0;         // 0, 1 (at the top) or 3 (after a line)
  host::Status commitStatus = 0;    // first error of a commit's notifications
  std::vector<unsigned char> work;  // spare images for commits and walks
  std::vector<unsigned char> before;
  std::vector<LoggedChange> postLog;  // changes of the last joined post
  uint32_t postLevel = 0;             // the link's id of that post's transaction level
  bool browsed = false;               // a browse was asked for
  host::Status browseFailed = 0;      // its filter did not compile (mapped)
  bool walkMatched = false;           // table walk: a line of the header was seen
};

namespace {

DetailState* State(const ViewInstance* v) {
  if (v == nullptr || v->desc->layer != LayerKind::kDetail) return nullptr;
  return v->detailState;
}

size_t RecordSize(const ViewInstance* v) { return v->imageLength[0]; }

// The header's share of key 0: its segment count less the line number.
int32_t HeaderSegments(const ViewDescriptor& d) {
  return d.keyCount > 0 && d.keys[0].segmentCount > 0 ? d.keys[0].segmentCount - 1 : 0;
}

// View field of the line number (the last segment of key 0).
int32_t SeqnoField(const ViewDescriptor& d) { return d.keys[0].fields[d.keys[0].segmentCount - 1]; }

// True when the current order begins with the header key: key 0, or a key
// whose first segments are key 0's without its last.
bool OrderHasHeaderPrefix(const ViewInstance* v) {
  const ViewDescriptor& d = *v->desc;
  if (v->currentKey == 0) return true;
  if (v->currentKey >= d.keyCount) return false;
  const ViewKey& k = d.keys[v->currentKey];
  const int32_t n = HeaderSegments(d);
  if (k.segmentCount < n) return false;
  for (int32_t i = 0; i < n; ++i)
    if (k.fields[i] != d.keys[0].fields[i]) return false;
  return true;
}

bool HeaderAttached(const ViewInstance* v) {
  return v->desc->headerComposites > 0 && v->composites[0].view != nullptr;
}

// True when the lines are numbered: the last segment of key 0 is a 32-bit
// line number. Lines keyed by a code of their own (a column letter) are
// not numbered, and a new line gets no number.
bool LinesNumbered(const ViewDescriptor& d) {
  const host::FieldEntry& e = FieldDef(d, SeqnoField(d));
  return e.type == host::kTypeInt32 && e.wLength == sizeof(int32_t);
}

int32_t GetSeqno(const ViewInstance* v, const unsigned char* image) {
  int32_t n = 0;
  if (LinesNumbered(*v->desc))
    std::memcpy(&n, image + FieldDef(*v->desc, SeqnoField(*v->desc)).offset, sizeof n);
  return n;
}

void SetSeqno(const ViewInstance* v, unsigned char* image, int32_t n) {
  if (LinesNumbered(*v->desc))
    std::memcpy(image + FieldDef(*v->desc, SeqnoField(*v->desc)).offset, &n, sizeof n);
}

// Writes the lowest (or highest) value of the last key-0 segment into the
// key image `key`: the line number's bound for numbered lines, else the
// lowest (highest) bytes of the field, never past its end.
void SetLineBound(const ViewInstance* v, unsigned char* key, bool lowest) {
  if (LinesNumbered(*v->desc)) {
    SetSeqno(v, key, lowest ? INT32_MIN : INT32_MAX);
    return;
  }
  const host::FieldEntry& e = FieldDef(*v->desc, SeqnoField(*v->desc));
  std::memset(key + e.offset, lowest ? 0x00 : 0xFF, e.wLength);
}

bool SameHeaderKey(const ViewInstance* v, const unsigned char* a, const unsigned char* b) {
  const ViewDescriptor& d = *v->desc;
  for (int32_t i = 0; i < HeaderSegments(d); ++i) {
    const host::FieldEntry& e = FieldDef(d, d.keys[0].fields[i]);
    if (std::memcmp(a + e.offset, b + e.offset, e.wLength) != 0) return false;
  }
  return true;
}

// True when view field n is one of the header key fields.
bool IsHeaderKeyField(const ViewInstance* v, int32_t n) {
  const ViewDescriptor& d = *v->desc;
  for (int32_t i = 0; i < HeaderSegments(d); ++i)
    if (d.keys[0].fields[i] == n) return true;
  return false;
}

host::Status NoMemory(ViewInstance* v) {
  ErrorNoMemory(v, TextArg::Number(OpText(CurrentOp(v))));
  return host::VIEW_NO_MEMORY;
}

// --- the lists -------------------------------------------------------------------------------

// Posts a list's error as a database error and returns `status`; 0 and
// VIEW_SKIP pass silently.
host::Status LineCacheError(ViewInstance* v, host::RevListId list, host::Status status) {
  if (status == host::VIEW_OK || status == host::VIEW_SKIP) return status;
  host::RevListError err{};
  err.size = sizeof err;
  if (list != 0) host::rvlError(list, &err);
  if (!PostUnfitValue(*v->desc, v->wLinkNo, v->hpib, status))
    PostDbError(v, 0, CurrentOp(v), status, nullptr);
  return status;
}

// The list-creation failure: the error block's status, posted.
host::Status CreateFailed(ViewInstance* v, const host::RevListError& err) {
  const host::Status s = err.status != 0 ? err.status : host::HOST_BAD_HANDLE;
  PostDbError(v, 0, CurrentOp(v), s, nullptr);
  return s;
}

// The mode switch the pseudo-field words ask for.
int ModeSwitch(const ViewInstance* v) { return v->pseudo993 != 0 && v->pseudo997 != 1 ? 1 : 0; }

// Recomputes headerPrefixSegs and pins the inner list to it.
void RevisionScope(ViewInstance* v, DetailState* st) {
  st->headerPrefixSegs =
      static_cast<uint16_t>(OrderHasHeaderPrefix(v) ? HeaderSegments(*v->desc) : 0);
  if (st->innerList != 0) host::rvlSetPrefix(st->innerList, st->headerPrefixSegs);
  if (st->outerList != 0) host::rvlSetPrefix(st->outerList, st->headerPrefixSegs);
}

// The list over the table in the current order (key 0 numbered by the
// line step).
host::Status LoadOuter(ViewInstance* v, DetailState* st) {
  host::RevListError err{};
  err.size = sizeof err;
  st->outerList =
      host::rvlCreateOverTable(v->wLinkNo, v->tableHandles[0], v->currentKey, kLineStep, &err);
  if (st->outerList == 0) return CreateFailed(v, err);
  host::rvlSetMode(st->outerList, ModeSwitch(v));
  RevisionScope(v, st);
  return host::VIEW_OK;
}

// A fresh inner list over the outer one (only with the line cache).
host::Status RevisionInnerCreate(ViewInstance* v, DetailState* st) {
  if (!st->hasRevisions) return host::VIEW_OK;
  host::RevListError err{};
  err.size = sizeof err;
  st->innerList = host::rvlCreateOverList(st->outerList, &err);
  if (st->innerList == 0) return CreateFailed(v, err);
  host::rvlSetMode(st->innerList, ModeSwitch(v));
  RevisionScope(v, st);
  return host::VIEW_OK;
}

// Drops the pending lines (the inner list goes).
void RevisionInnerCancel(DetailState* st) {
  if (!st->hasRevisions) return;
  host::rvlFree(st->innerList);
  st->innerList = 0;
}

// Drops the pending lines and starts afresh.
host::Status DropPending(ViewInstance* v, DetailState* st) {
  RevisionInnerCancel(st);
  st->postLog.clear();
  return RevisionInnerCreate(v, st);
}

// The list reads and writes go through: the inner list with the cache,
// else the outer list (the table).
host::RevListId ReadList(const DetailState* st) {
  return st->hasRevisions ? st->innerList : st->outerList;
}

void FreeLists(DetailState* st) {
  host::rvlFree(st->innerList);
  host::rvlFree(st->outerList);
  st->innerList = st->outerList = 0;
}

// --- the header key --------------------------------------------------------------------------

// Copies the attached header's current key values into the record.
host::Status GetHeaderKey(ViewInstance* v) {
  if (!HeaderAttached(v) || !OrderHasHeaderPrefix(v)) return host::VIEW_OK;
  const ViewDescriptor& d = *v->desc;
  host::Status kept = host::VIEW_OK;
  for (int32_t i = 0; i < HeaderSegments(d); ++i) {
    const int32_t f = d.keys[0].fields[i];
    const host::FieldEntry& e = FieldDef(d, f);
    // The header's key field i, in the header's own field numbering.
    char name[32];
    uint16_t segments = 0;
    int32_t fields[kMaxViewKeySegments] = {};
    host::Status s = viewExtendedKey(v->composites[0], 0, name, &segments, fields);
    if (host::isError(s)) return s;
    if (i >= segments) break;
    s = viewExtendedGet(v->composites[0], fields[i], FieldData(v, f, v->images), e.wLength);
    kept = host::mergeStatus(kept, s);
    if (host::isError(kept)) return kept;
  }
  return kept;
}

// --- the entity tag of a pending update --------------------------------------------------------

// True when `line` (a pending update as the user made it) carries an audit
// stamp other than `stored`'s: another writer changed the line after it
// was read. A line without a stamp (never read from the table) passes.
bool StaleLine(const ViewInstance* v, const unsigned char* line, const unsigned char* stored) {
  const Stamp st = FindStamp(*v->desc);
  if (StampEmpty(st, line)) return false;
  for (int k = 0; k < st.count; ++k) {
    const host::FieldEntry& e = *st.fields[k];
    if (std::memcmp(line + e.offset, stored + e.offset, e.wLength) != 0) return true;
  }
  return false;
}

// Empties the audit date of `line`, which marks it as never read.
void ClearReadStamp(const ViewInstance* v, unsigned char* line) {
  const Stamp st = FindStamp(*v->desc);
  if (st.count != 0) std::memset(line + st.fields[0]->offset, 0, st.fields[0]->wLength);
}

// --- the post log -----------------------------------------------------------------------------

// After a post that joined its caller's transaction: once the link says
// how the post's level ended, either the changes are in the table
// (committed: the log goes) or they are not (rolled back: they become
// pending lines again). While the caller's transaction is open the log is
// kept. A level the link no longer remembers ended long ago; it is taken
// as committed, the common end of a header's write.
host::Status CheckPostLog(ViewInstance* v, DetailState* st) {
  if (st == nullptr || st->postLog.empty() || st->innerList == 0) return host::VIEW_OK;
  int16_t outcome = host::kTransCommitted;
  if (host::lnkTransOutcome(v->wLinkNo, st->postLevel, &outcome) != host::VIEW_OK)
    outcome = host::kTransCommitted;
  if (outcome == host::kTransOpen) return host::VIEW_OK;
  if (outcome == host::kTransCommitted) {
    st->postLog.clear();
    return host::VIEW_OK;
  }
  const size_t size = RecordSize(v);
  host::Status kept = host::VIEW_OK;
  for (LoggedChange& c : st->postLog) {
    host::Status s = host::VIEW_OK;
    if (c.kind == host::kRevInsert) s = host::rvlInsert(st->innerList, c.after.data(), size);
    else if (c.kind == host::kRevUpdate) s = host::rvlUpdate(st->innerList, c.after.data(), size);
    else s = host::rvlDelete(st->innerList, c.before.data(), size);
    if (kept == host::VIEW_OK && s != host::VIEW_OK) kept = LineCacheError(v, st->innerList, s);
  }
  st->postLog.clear();
  return kept;
}

// --- open, close, compose ---------------------------------------------------------------------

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

// --- get, put, dirty -----------------------------------------------------------------------------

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

// --- read, exists, insert, update, delete -------------------------------------------------------

// What a successful read or fetch leaves behind.
host::Status Retrieved(ViewInstance* v) {
  host::Status s = host::VIEW_OK;
  if (v->desc->hooks.calcFields != nullptr) s = v->desc->hooks.calcFields(v);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, NotifyFire(v, host::RECORD_RETRIEVED, CurrentOp(v), 0));
  ClearChange(v);
  v->verified = false;
  v->located = true;
  v->locked = true;
  v->filterSelectMode = false;
  if (DetailState* st = State(v)) st->newLineMode = 0;
  return s;
}

host::Status DtlRead(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size) {
  DetailState* st = State(v);
  if (st == nullptr || !st->hasRevisions)
    return r->op == host::OP_READ ? OpRead(d, v, r, size) : OpReadLock(d, v, r, size);
  host::Status s = CheckRights(v, r->op);
  if (s != host::VIEW_OK) return s;
  BrowseReset(v);
  std::memcpy(st->work.data(), v->images[0], RecordSize(v));
  s = host::rvlRead(st->innerList, st->work.data(), RecordSize(v));
  if (s == host::DB_NOT_FOUND) {
    v->located = false;
    return s;
  }
  if (s != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, LineCacheError(v, st->innerList, s));
  std::memcpy(v->images[0], st->work.data(), RecordSize(v));
  return Retrieved(v);
}

host::Status DtlExists(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size) {
  DetailState* st = State(v);
  if (st == nullptr || !st->hasRevisions) return OpExists(d, v, r, size);
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  BrowseReset(v);
  const host::Status s = host::rvlExists(st->innerList, v->images[0], RecordSize(v));
  const int32_t found = s == host::VIEW_OK ? 1 : 0;
  std::memcpy(r->lpArg1, &found, sizeof found);
  v->located = found;
  if (s == host::VIEW_OK || s == host::DB_NOT_FOUND) return host::VIEW_OK;
  return mapDatabaseError(v->wLinkNo, LineCacheError(v, st->innerList, s));
}

// A write into the pending lines: the right, the list call, the
// notification; the record stays as the caller made it on failure.
host::Status CacheWrite(ViewInstance* v, DetailState* st, int32_t op) {
  host::Status s = CheckRights(v, op);
  if (s != host::VIEW_OK) return s;
  if (op != host::OP_DELETE) {
    s = xxxVerify(v, 1);
    if (host::isError(s)) return s;
  }
  const size_t size = RecordSize(v);
  host::Status w;
  if (op == host::OP_INSERT) {
    // A new line carries no read stamp: the record it was made from (a
    // line read and copied under another key) says nothing about what is
    // stored under this key, so the post does not test it for staleness.
    std::vector<unsigned char> line(v->images[0], v->images[0] + size);
    ClearReadStamp(v, line.data());
    w = host::rvlInsert(st->innerList, line.data(), size);
  } else if (op == host::OP_UPDATE) w = host::rvlUpdate(st->innerList, v->images[0], size);
  else w = host::rvlDelete(st->innerList, v->images[0], size);
  // A duplicate key is the caller's to handle: no message.
  if (w == host::DB_KEY_EXISTS && op == host::OP_INSERT) return mapDatabaseError(v->wLinkNo, w);
  if (w != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, LineCacheError(v, st->innerList, w));
  if (op == host::OP_DELETE) {
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_DELETED, op, 0));
    v->located = false;
  } else {
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_WRITTEN, op, 0));
    v->located = true;
  }
  BrowseReset(v);
  v->verified = false;
  st->newLineMode = 0;
  ClearChange(v);
  return s;
}

host::Status DtlWrite(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                      int32_t size) {
  DetailState* st = State(v);
  if (st == nullptr || !st->hasRevisions) {
    if (r->op == host::OP_INSERT) return OpInsert(d, v, r, size);
    if (r->op == host::OP_UPDATE) return OpUpdate(d, v, r, size);
    return OpDelete(d, v, r, size);
  }
  return CacheWrite(v, st, r->op);
}

// --- fetch ---------------------------------------------------------------------------------------

// Positions the walk at the start of the current header's lines in the
// browse direction.
host::Status StartWalk(ViewInstance* v, DetailState* st) {
  host::Status s = GetHeaderKey(v);
  if (host::isError(s)) return s;
  RevisionScope(v, st);
  unsigned char* key = st->work.data();
  std::memcpy(key, v->images[0], RecordSize(v));
  // Past the header key the walk starts from the first (last) line: the
  // lowest (highest) line number under the header's fixed segments. Only
  // key 0 orders by line number; other orders start from the record.
  if (v->currentKey == 0) SetLineBound(v, key, v->ascending != 0);
  s = host::rvlPosition(ReadList(st), key, RecordSize(v), v->ascending ? 1 : -1);
  if (s != host::VIEW_OK) return LineCacheError(v, ReadList(st), s);
  v->fetchPositioned = true;
  v->firstFetch = false;
  return host::VIEW_OK;
}

// The next line of the walk that passes the browse filter, into the image.
host::Status NextLine(ViewInstance* v, DetailState* st, bool skipCurrent) {
  const size_t size = RecordSize(v);
  std::vector<unsigned char> held(v->images[0], v->images[0] + size);
  const bool wasLocated = v->located != 0;
  for (;;) {
    host::Status s = host::rvlNext(ReadList(st), st->work.data(), size);
    if (s == host::DB_END_OF_TABLE) {
      std::memcpy(v->images[0], held.data(), size);
      v->firstFetch = true;
      return host::VIEW_END;
    }
    if (s != host::VIEW_OK) {
      std::memcpy(v->images[0], held.data(), size);
      return mapDatabaseError(v->wLinkNo, LineCacheError(v, ReadList(st), s));
    }
    if (skipCurrent && wasLocated && std::memcmp(st->work.data(), held.data(), size) == 0) continue;
    std::memcpy(v->images[0], st->work.data(), size);
    if (v->desc->hooks.calcFields != nullptr) {
      s = v->desc->hooks.calcFields(v);
      if (host::isError(s)) {
        std::memcpy(v->images[0], held.data(), size);
        return s;
      }
    }
    const auto* f = static_cast<const host::Filter*>(v->browseFilter);
    if (f == nullptr || host::filterIsEmpty(f)) return host::VIEW_OK;
    s = host::filterEvaluate(f, FilterFieldValue, v);
    if (s == host::VIEW_OK) return s;
    if (s == host::FILTER_NO_MATCH) continue;
    std::memcpy(v->images[0], held.data(), size);
    return filterErrorV(v, kFilterOpEvaluate, s);
  }
}

host::Status FetchLines(ViewInstance* v, int32_t op, bool skipCurrent) {
  DetailState* st = State(v);
  host::Status s = CheckRights(v, op);
  if (s != host::VIEW_OK) return s;
  // A browse whose filter did not compile answers its status again; no
  // browse at all walks every line ascending.
  if (st->browseFailed != 0) return st->browseFailed;
  if (!st->browsed) {
    s = BrowseBody(v, nullptr, true);
    if (host::isError(s)) return s;
    st->browsed = true;
  }
  if (!v->fetchPositioned || v->firstFetch) {
    s = StartWalk(v, st);
    if (host::isError(s)) return s;
  }
  s = NextLine(v, st, skipCurrent);
  if (s != host::VIEW_OK) return s;
  return Retrieved(v);
}

// Without the line cache the table layer's fetch serves, its walk pinned
// to the header key (DetailPinnedSegments); a line of another header, met
// all the same, ends the walk when the header's lines were seen and is
// passed over before them.
host::Status FetchTable(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                        int32_t size, OpHandler generic) {
  DetailState* st = State(v);
  const bool fresh = !v->fetchPositioned || v->firstFetch;
  if (fresh) {
    host::Status s = GetHeaderKey(v);
    if (host::isError(s)) return s;
    st->walkMatched = false;
  }
  const int32_t fixed = OrderHasHeaderPrefix(v) ? HeaderSegments(d) : 0;
  std::vector<unsigned char> header(v->images[0], v->images[0] + RecordSize(v));
  for (;;) {
    const host::Status s = generic(d, v, r, size);
    if (s != host::VIEW_OK || fixed == 0) return s;
    if (SameHeaderKey(v, v->images[0], header.data())) {
      st->walkMatched = true;
      return s;
    }
    if (!st->walkMatched) continue;
    // A line of the next header: the walk is over for this header.
    std::memcpy(v->images[0], header.data(), RecordSize(v));
    v->located = false;
    v->firstFetch = true;
    return host::VIEW_END;
  }
}

host::Status DtlFetch(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                      int32_t size) {
  DetailState* st = State(v);
  if (st == nullptr || !st->hasRevisions) {
    OpHandler generic = r->op == host::OP_FETCH        ? OpFetch
                        : r->op == host::OP_FETCH_LOCK ? OpFetchLock
                                                       : OpFilterFetch;
    return FetchTable(d, v, r, size, generic);
  }
  return FetchLines(v, r->op, r->op == host::OP_FILTER_FETCH);
}

// Browse (18) and filter select (-10052): the template's browse, the
// outcome remembered for the line walk; a filter select's order change
// rebuilds the lists as Order does.
host::Status DtlOrderTo(ViewInstance* v, int32_t k);

host::Status DtlBrowse(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size) {
  DetailState* st = State(v);
  host::Status s = host::VIEW_OK;
  if (r->op == host::OP_FILTER_SELECT) {
    v->filterSelectMode = (r->lField & 0x2) ? 0 : 1;
    s = DtlOrderTo(v, static_cast<int32_t>(r->lParam));
    if (host::isError(s)) return s;
    s = host::mergeStatus(
        s, genBrowse(v, static_cast<const char*>(r->lpArg1), (r->lField & 0x1) != 0));
  } else {
    s = OpBrowse(d, v, r, size);
  }
  if (st != nullptr) {
    st->browsed = true;
    st->browseFailed = v->browseFilter == nullptr && host::isError(s) ? s : 0;
  }
  return s;
}

// --- numbering
// -------------------------------------------------------------------------------------

// Gives the record a line number after `anchor` under its header key,
// between that line and the next, or kLineStep after the last.
host::Status NumberLine(ViewInstance* v, DetailState* st, int32_t anchor) {
  SetSeqno(v, v->images[0], anchor);
  const host::RevListId list = ReadList(st);
  const host::Status s = host::rvlNewLineKey(list, v->images[0], RecordSize(v));
  if (s == host::VIEW_OK) return s;
  SetSeqno(v, v->images[0], anchor);
  if (s != host::DB_NOT_FOUND) return LineCacheError(v, list, s);
  // No whole number is left between the anchor and the next line: the
  // line is not placed anywhere else silently.
  char number[16];
  std::snprintf(number, sizeof number, "%d", anchor);
  PostTemplateMessage(v->hpib, kMsgNoLineRoom, TextArg::Text(number));
  return host::VIEW_CHECK_FAILED;
}

// Record generation and clear (-10201, -10200) and init (13) of a detail.
host::Status DetailInitBodyGen(ViewInstance* v, int32_t gen) {
  DetailState* st = State(v);
  if ((gen & 0x30) == 0x20) return host::VIEW_OK;
  uint16_t mode = 0;
  int32_t anchor = 0;
  if (v->currentKey == 0 && LinesNumbered(*v->desc)) {
    if ((gen & 3) == 2) {
      mode = 3;
      anchor = GetSeqno(v, v->images[0]);
    } else if ((gen & 3) == 3) {
      mode = 1;
    }
  }
  const bool insertNow = (gen & 12) == 4;
  host::Status s = InitBodyGen(v, gen);
  if (host::isError(s) || st == nullptr) return s;
  st->newLineMode = 0;
  if (mode != 0 && st->outerList != 0) {
    const host::Status n = NumberLine(v, st, anchor);
    if (host::isError(n)) return mapViewError(CurrentOp(v), n);
    st->newLineMode = mode;
  }
  if (insertNow) {
    s = host::mergeStatus(s, st->hasRevisions ? CacheWrite(v, st, host::OP_INSERT) : genInsert(v));
  }
  return s;
}

host::Status DtlGenerate(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  static constexpr int32_t kFlags[4] = {10, 6, 11, 2};
  if (r->op == host::OP_RECORD_CLEAR) return DetailInitBodyGen(v, 8);
  return DetailInitBodyGen(v, kFlags[r->lField & 3]);
}

// --- post and cancel
// --------------------------------------------------------------------------------

// Moves every pending change into the table, in one transaction level of
// the link (joined with the caller's when one is open). On any failure the
// level is rolled back and the lines stay pending, those already moved put
// back.
host::Status RevisionCommit(ViewInstance* v, DetailState* st, int32_t level) {
  host::Status s = NotifyFire(v, host::REVISION_POSTING, level, 0);
  if (host::isError(s)) return s;
  if (!st->hasRevisions || st->innerList == 0) {
    st->newLineMode = 0;
    return host::mergeStatus(s, NotifyFire(v, host::REVISION_POSTED, level, 0));
  }
  int16_t outer = 0;
  host::lnkGetTransLevel(v->wLinkNo, &outer);
  host::Status t = fileTransBegin(v);
  if (t != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, t);
  st->postLevel = static_cast<uint32_t>(v->transIdStack[v->transIds - 1]);

  const size_t size = RecordSize(v);
  std::vector<LoggedChange> log;
  st->commitStatus = host::VIEW_OK;
  host::Status failed = host::VIEW_OK;
  for (;;) {
    uint16_t kind = 0;
    host::RevListError err{};
    err.size = sizeof err;
    const int r =
        host::rvlCommitNext(st->innerList, st->work.data(), st->before.data(), size, &kind, &err);
    if (r == 0) break;
    if (r == 2) {
      // The table refused a line: the post fails with the database's
      // status (never reported as success).
      const host::Status e = err.status != 0 ? err.status : host::VIEW_VERIFY_FAILED;
      PostDbError(v, 0, CurrentOp(v), e, nullptr);
      failed = mapDatabaseError(v->wLinkNo, e);
      break;
    }
    log.push_back({kind, st->work, st->before});
    if (kind == host::kRevUpdate && StaleLine(v, st->work.data(), st->before.data())) {
      // Written over another writer's change: refused, rolled back below.
      PostTemplateMessage(v->hpib, kMsgStaleRecord, TextArg::Number(v->desc->textBase + 1));
      failed = host::VIEW_STALE_RECORD;
      break;
    }
    const host::Status n = NotifyFire(v, host::REVISION_COMMITTED_RECORD, level, kind);
    if (host::isError(n)) {
      st->commitStatus = n;
      failed = n;
      break;
    }
  }

  if (failed == host::VIEW_OK) {
    t = fileTransCommit(v);
    if (t != host::VIEW_OK) failed = mapDatabaseError(v->wLinkNo, t);
  } else {
    fileTransRollback(v);
  }
  st->newLineMode = 0;
  if (failed != host::VIEW_OK) {
    // The moved changes were rolled back with the transaction: pending again.
    st->postLog = std::move(log);
    const host::Status r = CheckPostLog(v, st);
    return host::isError(r) ? r : failed;
  }
  // Joined: keep the log until the caller's transaction is over.
  st->postLog.clear();
  if (outer > 0) st->postLog = std::move(log);
  return host::mergeStatus(s, NotifyFire(v, host::REVISION_POSTED, level, 0));
}

host::Status DtlPost(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  DetailState* st = State(v);
  const int32_t level = r->op == host::OP_POST ? 1 : static_cast<int32_t>(r->lParam);
  if (st == nullptr) return genPost(v);
  return RevisionCommit(v, st, level);
}

// Cancel: the pending lines go, the record starts afresh under the
// header's key.
host::Status CancelLines(ViewInstance* v, int32_t level) {
  DetailState* st = State(v);
  host::Status s = host::VIEW_OK;
  if (st != nullptr && level >= 0) {
    RevisionInnerCancel(st);
    st->postLog.clear();
  }
  s = GetHeaderKey(v);
  if (host::isError(s)) return s;
  if (st != nullptr) {
    const host::Status t = RevisionInnerCreate(v, st);
    if (t != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, t);
  }
  s = host::mergeStatus(s, NotifyFire(v, host::REVISION_CANCELLED, level, 1));
  if (host::isError(s)) return s;
  return host::mergeStatus(s, DetailInitBodyGen(v, 8));
}

host::Status DtlCancel(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return CancelLines(v, r->op == host::OP_CANCEL ? 1 : static_cast<int32_t>(r->lParam));
}

host::Status DtlUnposted(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const int32_t count = DetailPendingCount(v);
  std::memcpy(r->lpArg1, &count, sizeof count);
  return host::VIEW_OK;
}

// Rekey (-10104): the lines of the old header key, from the current line
// on, become pending lines of the new header key (in their order), in a
// fresh inner list over the table. `size` must be the length of the header
// key part of the record.
host::Status DtlRekey(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t) {
  DetailState* st = State(v);
  if (st == nullptr || !st->hasRevisions) return host::VIEW_OK;
  const uint16_t keyLength = FieldDef(d, SeqnoField(d)).offset;
  if (r->lParam != keyLength) {
    PostDbError(v, 0, host::OP_REVISION_REKEY, host::TRANS_TOO_DEEP, nullptr);
    return host::TRANS_TOO_DEEP;
  }
  if ((r->lField & 0xF0) != 0x10) return host::VIEW_OK;
  if (r->lpArg1 == nullptr || r->lpArg2 == nullptr) return host::VIEW_BAD_SIZE;
  host::RevListError err{};
  err.size = sizeof err;
  const host::RevListId moved = host::rvlCreateOverList(st->outerList, &err);
  if (moved == 0) return mapDatabaseError(v->wLinkNo, CreateFailed(v, err));
  host::rvlSetMode(moved, 0);
  host::rvlSetPrefix(moved, st->headerPrefixSegs);
  const size_t size = RecordSize(v);
  unsigned char* work = st->work.data();
  std::memcpy(work, v->images[0], size);
  std::memcpy(work, r->lpArg1, keyLength);
  host::Status s = host::rvlPosition(st->innerList, work, size, 1);
  while (s == host::VIEW_OK) {
    s = host::rvlNext(st->innerList, work, size);
    if (s != host::VIEW_OK) break;
    std::memcpy(work, r->lpArg2, keyLength);
    s = host::rvlInsert(moved, work, size);
    if (s != host::VIEW_OK) {
      LineCacheError(v, moved, s);
      host::rvlFree(moved);
      return mapDatabaseError(v->wLinkNo, s);
    }
  }
  if (s != host::DB_END_OF_TABLE) {
    LineCacheError(v, st->innerList, s);
    host::rvlFree(moved);
    return mapDatabaseError(v->wLinkNo, s);
  }
  host::rvlSetMode(moved, ModeSwitch(v));
  std::memcpy(v->images[0], r->lpArg2, keyLength);
  host::rvlFree(st->innerList);
  st->innerList = moved;
  st->postLog.clear();
  st->newLineMode = 0;
  RevisionScope(v, st);
  return host::VIEW_OK;
}

// --- order, delete all, filter delete
// ---------------------------------------------------------------

host::Status DtlOrder(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return DtlOrderTo(v, static_cast<int32_t>(r->lParam));
}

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

// The stored lines a filter delete takes: the current header's lines
// without a filter, else every line the filter selects.
host::Status CollectLines(ViewInstance* v, DetailState* st, const host::Filter* f,
                          std::vector<std::vector<unsigned char>>* out) {
  const size_t size = RecordSize(v);
  std::vector<unsigned char> held(v->images[0], v->images[0] + size);
  unsigned char* key = st->work.data();
  std::memcpy(key, v->images[0], size);
  const uint16_t fixed = f == nullptr ? st->headerPrefixSegs : 0;
  if (f != nullptr) std::memset(key, 0, size);
  host::rvlSetPrefix(st->outerList, fixed);
  if (v->currentKey == 0) SetLineBound(v, key, true);
  host::Status s = host::rvlPosition(st->outerList, key, size, 1);
  host::Status kept = host::VIEW_OK;
  while (s == host::VIEW_OK) {
    s = host::rvlNext(st->outerList, st->work.data(), size);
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
  RevisionScope(v, st);
  if (kept != host::VIEW_OK) return kept;
  if (s != host::DB_END_OF_TABLE) return LineCacheError(v, st->outerList, s);
  return host::VIEW_OK;
}

// Filter delete (-10050): without a filter the lines of the current header
// (the header's cascade), with one the lines it selects; pending lines are
// dropped first. Every line goes in one transaction (joined with the
// header's write).
host::Status DtlFilterDelete(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                             int32_t size) {
  DetailState* st = State(v);
  if (st == nullptr || st->outerList == 0) return OpFilterDelete(d, v, r, size);
  const auto* text = static_cast<const char*>(r->lpArg1);
  const int32_t mode = r->lField & kFilterDeleteModeMask;
  host::Status s = CheckRights(v, host::OP_FILTER_DELETE);
  if (s != host::VIEW_OK) return s;
  RevisionScope(v, st);
  host::Filter* f = nullptr;
  if (text != nullptr && *text != '\0') {
    s = CompileViewFilter(v, text, &f);
    if (s != host::VIEW_OK) return s;
    if (!host::filterRefersOnlyStored(f) && mode != kFilterDeleteRecordByRecord) {
      host::filterFree(f);
      return RefuseFilterDelete(v);
    }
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
    host::Status del = CollectLines(v, st, f, &lines);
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

// --- the handler table
// ------------------------------------------------------------------------------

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
    {host::OP_RECORD_CLEAR, Settled<DtlGenerate>},
    {host::OP_RECORD_GENERATE, Settled<DtlGenerate>},
};

}  // namespace

OpHandler DetailHandler(const ViewDescriptor& d, int32_t op) {
  if (d.layer != LayerKind::kDetail || d.storedTableCount == 0 || d.keyCount == 0) return nullptr;
  for (const DetailSlot& s : kDetailOps)
    if (s.op == op) return s.handler;
  return nullptr;
}

namespace {

// Without the line cache a fetch walks the table: the header key is
// pinned there, so that the walk reads the current header's lines only
// (a line of another header that cannot be read fails no walk of this
// one).
int32_t DetailPinnedSegments(const ViewInstance* v) {
  const DetailState* st = State(v);
  if (st == nullptr || st->hasRevisions || !OrderHasHeaderPrefix(v)) return 0;
  return HeaderSegments(*v->desc);
}

}  // namespace

int32_t DetailKeptFields(const ViewInstance* v) {
  const DetailState* st = State(v);
  return st != nullptr ? st->headerPrefixSegs : 0;
}

host::RevListId DetailLineList(const ViewInstance* v) {
  const DetailState* st = State(v);
  return st != nullptr ? ReadList(st) : 0;
}

int32_t DetailPendingCount(const ViewInstance* v) {
  const DetailState* st = State(v);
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
