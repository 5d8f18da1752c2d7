// The detail layer's revision operations (detail_lines.h): new lines
// numbered, the pending lines posted into the table or cancelled, their
// count, and their move to another header key.
//
// Map: numbering; post; cancel and unposted; rekey.
#include "detail_lines.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "detail_layer.h"
#include "host/link.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "notify.h"
#include "records.h"
#include "revisions.h"
#include "set_ops.h"
#include "table_layer.h"

namespace tmpl::dtl {

// --- numbering ---------------------------------------------------------------------------

namespace {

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

}  // namespace

host::Status DtlGenerate(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  static constexpr int32_t kFlags[4] = {10, 6, 11, 2};
  if (r->op == host::OP_RECORD_CLEAR) return DetailInitBodyGen(v, 8);
  return DetailInitBodyGen(v, kFlags[r->lField & 3]);
}

// --- post --------------------------------------------------------------------------------

namespace {

// Moves the pending changes into the table one by one, each logged into
// *log, until none is left (0) or one fails: a line the table refused (the
// database's status posted and mapped, never reported as success), an
// update written over, or a delete of, another writer's change (message
// kMsgStaleRecord, VIEW_STALE_RECORD), or a subscriber's error for the
// committed line (kept in st->commitStatus too). The caller holds the
// transaction level.
host::Status MovePending(ViewInstance* v, DetailState* st, int32_t level,
                         std::vector<LoggedChange>* log) {
  const size_t size = RecordSize(v);
  st->commitStatus = host::VIEW_OK;
  for (;;) {
    uint16_t kind = 0;
    host::RevListError err{};
    err.size = sizeof err;
    const int r =
        host::rvlCommitNext(st->innerList, st->work.data(), st->before.data(), size, &kind, &err);
    if (r == 0) return host::VIEW_OK;
    if (r == 2) {
      // The table refused a line: the post fails with the database's
      // status (never reported as success).
      const host::Status e = err.status != 0 ? err.status : host::VIEW_VERIFY_FAILED;
      PostDbError(v, 0, CurrentOp(v), e, nullptr);
      return mapDatabaseError(v->wLinkNo, e);
    }
    log->push_back({kind, st->work, st->before});
    // A pending delete holds the line as it was when it was deleted (its
    // read stamp checked then), a pending update the line as the user made
    // it: either over another writer's change since is refused, rolled back
    // by the caller.
    if ((kind == host::kRevUpdate || kind == host::kRevDelete) &&
        StaleLine(v, st->work.data(), st->before.data()))
      return StaleLineRefused(v);
    const host::Status n = NotifyFire(v, host::REVISION_COMMITTED_RECORD, level, kind);
    if (host::isError(n)) {
      st->commitStatus = n;
      return n;
    }
  }
}

// Ends the post's transaction level after the move answered `moved`: the
// level is committed when every change moved, else rolled back. 0, the
// move's failure, or the commit's failure mapped.
host::Status EndPostLevel(ViewInstance* v, host::Status moved) {
  if (moved != host::VIEW_OK) {
    fileTransRollback(v);
    return moved;
  }
  const host::Status t = fileTransCommit(v);
  return t == host::VIEW_OK ? t : mapDatabaseError(v->wLinkNo, t);
}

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
  const host::Status t = fileTransBegin(v);
  if (t != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, t);
  st->postLevel = static_cast<uint32_t>(v->transIdStack[v->transIds - 1]);

  std::vector<LoggedChange> log;
  const host::Status failed = EndPostLevel(v, MovePending(v, st, level, &log));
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

}  // namespace

host::Status DtlPost(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  DetailState* st = State(v);
  const int32_t level = r->op == host::OP_POST ? 1 : static_cast<int32_t>(r->lParam);
  if (st == nullptr) return genPost(v);
  return RevisionCommit(v, st, level);
}

// --- cancel and unposted -----------------------------------------------------------------

namespace {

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

}  // namespace

host::Status DtlCancel(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return CancelLines(v, r->op == host::OP_CANCEL ? 1 : static_cast<int32_t>(r->lParam));
}

host::Status DtlUnposted(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const int32_t count = DetailPendingCount(v);
  std::memcpy(r->lpArg1, &count, sizeof count);
  return host::VIEW_OK;
}

// --- rekey -------------------------------------------------------------------------------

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

}  // namespace tmpl::dtl
