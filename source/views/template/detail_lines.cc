// The detail layer's line cache (detail_lines.h): the instance's state,
// keys and line numbers, the two revision lists, the header key, the audit
// stamp of a pending update and the post log.
//
// Map: state and helpers; the lists; the header key; the entity tag of a
// pending update; the post log.
#include "detail_lines.h"

#include <cstring>

#include "host/link.h"
#include "hostmap.h"
#include "messages.h"
#include "records.h"
#include "set_ops.h"
#include "viewcalls.h"

namespace tmpl::dtl {

// --- state and helpers -------------------------------------------------------------------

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

// --- the lists ---------------------------------------------------------------------------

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

// --- the header key ----------------------------------------------------------------------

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

namespace {

// Where FilterHeaderKey writes: the record and the view's fields.
struct HeaderKeyTarget {
  const ViewDescriptor* d;
  unsigned char* record;
};

host::Status PutHeaderKeyValue(void* ctx, int32_t id, const void* value) {
  const auto* t = static_cast<const HeaderKeyTarget*>(ctx);
  const host::FieldEntry& e = FieldDef(*t->d, id);
  std::memcpy(t->record + e.offset, value, e.wLength);
  return host::VIEW_OK;
}

}  // namespace

void FilterHeaderKey(const ViewInstance* v, const host::Filter* f, unsigned char* record) {
  const ViewDescriptor& d = *v->desc;
  const int32_t segments = HeaderSegments(d);
  if (f == nullptr || segments <= 0 || !OrderHasHeaderPrefix(v)) return;
  if (host::filterKeyPrefix(f, d.keys[0].fields, segments) < segments) return;
  HeaderKeyTarget target{&d, record};
  host::filterBegin(f, d.keys[0].fields, segments, PutHeaderKeyValue, &target, nullptr);
}

// --- the entity tag of a pending update or delete ----------------------------------------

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

host::Status StaleLineRefused(ViewInstance* v) {
  PostTemplateMessage(v->hpib, kMsgStaleRecord, TextArg::Number(v->desc->textBase + 1));
  return host::VIEW_STALE_RECORD;
}

host::Status CheckLineTag(ViewInstance* v, DetailState* st) {
  const size_t size = RecordSize(v);
  unsigned char* stored = st->work.data();
  std::memcpy(stored, v->images[0], size);
  const host::Status s = host::rvlRead(st->innerList, stored, size);
  if (s == host::DB_NOT_FOUND) return host::VIEW_OK;
  if (s != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, LineCacheError(v, st->innerList, s));
  return StaleLine(v, v->images[0], stored) ? StaleLineRefused(v) : host::VIEW_OK;
}

// --- the post log ------------------------------------------------------------------------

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
}  // namespace tmpl::dtl
