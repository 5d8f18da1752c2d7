// The detail layer's record operations (detail_lines.h): read, exists,
// insert, update and delete through the line cache, and the walk of the
// current header's lines by fetch, with or without the cache.
//
// Map: read, exists, insert, update, delete; fetch; browse.
#include "detail_lines.h"

#include <cstring>
#include <vector>

#include "field_info.h"
#include "host/filter.h"
#include "hostmap.h"
#include "init_verify.h"
#include "layer_ops.h"
#include "messages.h"
#include "notify.h"
#include "records.h"
#include "rights.h"
#include "view_browse.h"

namespace tmpl::dtl {

// --- read, exists, insert, update, delete ------------------------------------------------

namespace {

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

}  // namespace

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
  // A line another writer changed since it was read is not deleted, as it
  // is not updated: the post checks the pending delete again.
  s = op == host::OP_DELETE ? CheckLineTag(v, st) : xxxVerify(v, 1);
  if (host::isError(s)) return s;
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
  // A duplicate key, and a line to update or delete that does not exist,
  // are the caller's to handle, as the table layer answers them: no
  // message.
  if ((w == host::DB_KEY_EXISTS && op == host::OP_INSERT) ||
      (w == host::DB_NOT_FOUND && op != host::OP_INSERT))
    return mapDatabaseError(v->wLinkNo, w);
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

// --- fetch -------------------------------------------------------------------------------

namespace {

// Positions the walk at the start of the current header's lines in the
// browse direction (the header the browse filter names, when it names one:
// FilterHeaderKey).
host::Status StartWalk(ViewInstance* v, DetailState* st) {
  host::Status s = GetHeaderKey(v);
  if (host::isError(s)) return s;
  RevisionScope(v, st);
  unsigned char* key = st->work.data();
  std::memcpy(key, v->images[0], RecordSize(v));
  FilterHeaderKey(v, static_cast<const host::Filter*>(v->browseFilter), key);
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
  // browse at all is refused, as the table layer refuses it.
  if (st->browseFailed != 0) return st->browseFailed;
  if (!st->browsed) return RefuseFetchWithoutBrowse(v, op);
  if (!v->fetchPositioned || v->firstFetch) {
    s = StartWalk(v, st);
    if (host::isError(s)) return s;
  }
  s = NextLine(v, st, skipCurrent);
  if (s != host::VIEW_OK) return s;
  return Retrieved(v);
}

// Without the line cache the table layer's fetch serves, its walk pinned
// to the header key (DetailPinnedSegments; the header the browse filter
// names, when it names one); a line of another header, met
// all the same, ends the walk when the header's lines were seen and is
// passed over before them.
host::Status FetchTable(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                        int32_t size, OpHandler generic) {
  DetailState* st = State(v);
  const bool fresh = !v->fetchPositioned || v->firstFetch;
  if (fresh) {
    host::Status s = GetHeaderKey(v);
    if (host::isError(s)) return s;
    FilterHeaderKey(v, static_cast<const host::Filter*>(v->browseFilter), v->images[0]);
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

}  // namespace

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

// --- browse ------------------------------------------------------------------------------

// Browse (18) and filter select (-10052): the template's browse, the
// outcome remembered for the line walk; a filter select's order change
// rebuilds the lists as Order does.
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

}  // namespace tmpl::dtl
