// Record operations (records.h).
//
// Map: helpers (flags, the audit stamp and the entity-tag check, the
// transaction's end); read and exists; insert; update; delete; delete all
// and unlock; operation adapters.
#include "records.h"

#include <cstring>

#include "field_info.h"
#include "host/alloc.h"
#include "host/date.h"
#include "host/record.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "notify.h"
#include "rights.h"
#include "stamps.h"
#include "table_layer.h"

namespace tmpl {

Stamp FindStamp(const ViewDescriptor& d) {
  static const char* const kNames[4] = {"AUDTDATE  ", "AUDTTIME  ", "AUDTUSER  ", "AUDTORG   "};
  Stamp st{};
  if (d.storedTableCount <= 0) return st;
  const TableDef& t = d.tables[0];
  for (int k = 0; k < 4; ++k) {
    for (uint16_t i = 0; i < t.spec->fieldCount; ++i) {
      if (std::memcmp(t.fields[i].name, kNames[k], sizeof t.fields[i].name) == 0) {
        st.fields[k] = &t.fields[i];
        break;
      }
    }
    if (st.fields[k] == nullptr) return Stamp{};
    st.bytes += st.fields[k]->wLength;
  }
  st.count = 4;
  return st;
}

bool StampEmpty(const Stamp& st, const unsigned char* image) {
  if (st.count == 0) return true;
  const host::FieldEntry& date = *st.fields[0];
  if (date.wLength != host::kDateSize) return true;
  int32_t ymd = 0;
  return host::dateUnpack(image + date.offset, &ymd) != host::VIEW_OK || ymd == 0;
}

namespace {

// --- helpers -----------------------------------------------------------------------

// The browse has not started: the next fetch is the first.
void ResetBrowse(ViewInstance* v) {
  v->fetchPositioned = false;
  v->firstFetch = true;
}

// A database status of the instance's link as a view status.
host::Status MapDb(ViewInstance* v, host::Status s) { return mapDatabaseError(v->wLinkNo, s); }

// Room for a copy of the stamp's bytes (the host's stamp is 24 bytes).
constexpr size_t kStampCopy = 64;

// Copies the stamp fields of `image` into `out` (st.bytes bytes), or back.
void CopyStamp(const Stamp& st, const unsigned char* image, unsigned char* out) {
  size_t at = 0;
  for (int k = 0; k < st.count; ++k) {
    std::memcpy(out + at, image + st.fields[k]->offset, st.fields[k]->wLength);
    at += st.fields[k]->wLength;
  }
}

void RestoreStamp(const Stamp& st, const unsigned char* saved, unsigned char* image) {
  size_t at = 0;
  for (int k = 0; k < st.count; ++k) {
    std::memcpy(image + st.fields[k]->offset, saved + at, st.fields[k]->wLength);
    at += st.fields[k]->wLength;
  }
}

// Keeps the image's stamp across a write so that a write that is rolled
// back does not leave the image claiming a stamp the table never took.
class StampGuard {
 public:
  explicit StampGuard(ViewInstance* v) : v_(v), st_(FindStamp(*v->desc)) {
    if (st_.bytes > sizeof saved_) st_ = Stamp{};
    if (st_.count) CopyStamp(st_, v_->images[0], saved_);
  }
  void Restore() {
    if (st_.count) RestoreStamp(st_, saved_, v_->images[0]);
  }

 private:
  ViewInstance* v_;
  Stamp st_;
  unsigned char saved_[kStampCopy];
};

// The entity-tag check of an update or a delete (`op`), inside its
// transaction: the stored record with the image's key 0 must carry the
// stamp the image carries. 0 when it does or the image has no stamp;
// VIEW_STALE_RECORD after message 32713 when the stored record carries
// another stamp; 119 (not found) or another database status, reported and
// mapped; VIEW_NO_MEMORY.
host::Status CheckEntityTag(ViewInstance* v, int32_t op) {
  const Stamp st = FindStamp(*v->desc);
  if (st.count == 0 || st.bytes > kStampCopy || StampEmpty(st, v->images[0])) return host::VIEW_OK;
  const size_t size = v->imageLength[0];
  auto* stored = static_cast<unsigned char*>(host::memAlloc(size));
  if (stored == nullptr) {
    ErrorNoMemory(v, TextArg::Number(OpText(op)));
    return host::VIEW_NO_MEMORY;
  }
  std::memcpy(stored, v->images[0], size);
  // A look beside the image that leaves the handle's browse where it
  // stands: a fetch loop that updates or deletes goes on with its filter.
  host::Status s = host::tblPeek(v->wLinkNo, v->tableHandles[0], 0, stored, size);
  bool same = false;
  if (s == host::VIEW_OK) {
    unsigned char a[kStampCopy], b[kStampCopy];
    CopyStamp(st, v->images[0], a);
    CopyStamp(st, stored, b);
    same = std::memcmp(a, b, st.bytes) == 0;
  }
  host::memFree(stored);
  if (s != host::VIEW_OK) return MapDb(v, dbErrorV(v, s));
  if (same) return host::VIEW_OK;
  PostTemplateMessage(v->hpib, kMsgStaleRecord, TextArg::Number(v->desc->textBase + 1));
  return host::VIEW_STALE_RECORD;
}

// Makes the record the image names the handle's current record before a
// write. A record this instance holds (located and locked) is re-positioned
// by its key 0, which names exactly one record: the write then goes to
// that record even when the flags outlived a change of the key in the
// image. Any other record: the host's lock, then a release by the current
// key, which makes that record current (the host's lock only checks the
// handle, so the release always follows).
host::Status Reposition(ViewInstance* v) {
  if (v->located && v->locked) {
    if (v->desc->storedTableCount <= 0 || !v->tableOpen[0]) return MapDb(v, fileLock(v));
    host::Status s =
        host::tblRelease(v->wLinkNo, v->tableHandles[0], 0, v->images[0], v->imageLength[0]);
    if (s != host::VIEW_OK && s != host::DB_NOT_FOUND) dbErrorV(v, s);
    return MapDb(v, s);
  }
  host::Status s = fileLock(v);
  if (s != host::VIEW_OK && s != host::DB_LOCKED) return MapDb(v, s);
  return MapDb(v, fileRelease(v));
}

}  // namespace

host::Status EndWrite(ViewInstance* v, host::Status s) {
  if (!host::isError(s)) {
    host::Status c = fileCommit(v);
    if (c != host::VIEW_OK) return host::mergeStatus(s, MapDb(v, c));
    return s;
  }
  fileRollback(v);
  return s;
}

// --- read and exists ----------------------------------------------------------------------

host::Status xxxRead(ViewInstance* v, bool lock) {
  host::Status s = CheckRights(v, lock ? host::OP_READ_LOCK : host::OP_READ);
  if (s != host::VIEW_OK) return s;
  host::Status r = fileRead(v, lock);
  if (r != host::VIEW_OK && r != host::VIEW_SKIP) {
    v->located = false;
    ResetBrowse(v);
    return MapDb(v, r);
  }
  s = MapDb(v, r);
  v->located = true;
  if (v->desc->hooks.calcFields != nullptr)
    s = host::mergeStatus(s, mapViewError(CurrentOp(v), v->desc->hooks.calcFields(v)));
  s = host::mergeStatus(s, NotifyFire(v, host::RECORD_RETRIEVED, CurrentOp(v), 0));
  ClearChange(v);
  v->verified = false;
  v->filterSelectMode = false;
  v->locked = true;
  ResetBrowse(v);
  return s;
}

host::Status genExists(ViewInstance* v, int32_t* exists) {
  if (exists == nullptr) return host::VIEW_BAD_SIZE;
  host::Status s = fileExists(v);
  *exists = s == host::VIEW_OK ? 1 : 0;
  if (s == host::DB_NOT_FOUND) s = host::VIEW_OK;
  ResetBrowse(v);
  v->located = *exists;
  return MapDb(v, s);
}

// --- insert ------------------------------------------------------------------------------------

host::Status genInsert(ViewInstance* v) {
  host::Status s = CheckRights(v, host::OP_INSERT);
  if (s != host::VIEW_OK) return s;
  s = xxxVerify(v, 1);
  if (host::isError(s)) return s;
  host::Status t = fileBegin(v);
  if (t != host::VIEW_OK) return MapDb(v, t);
  ResetBrowse(v);
  v->filterSelectMode = false;
  StampGuard guard(v);
  s = host::mergeStatus(s, MapDb(v, fileInsert(v)));
  if (!host::isError(s))
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_WRITTEN, host::OP_INSERT, 0));
  s = EndWrite(v, s);
  if (host::isError(s)) {
    guard.Restore();
    return s;
  }
  v->locked = true;
  v->located = true;
  ClearChange(v);
  return s;
}

host::Status xxxInsert(ViewInstance* v) { return genInsert(v); }

// --- update ------------------------------------------------------------------------------------

host::Status genUpdate(ViewInstance* v) {
  host::Status s = CheckRights(v, host::OP_UPDATE);
  if (s != host::VIEW_OK) return s;
  s = xxxVerify(v, 0);
  if (host::isError(s)) return s;
  host::Status t = fileBegin(v);
  if (t != host::VIEW_OK) return MapDb(v, t);
  StampGuard guard(v);
  s = host::mergeStatus(s, CheckEntityTag(v, host::OP_UPDATE));
  if (!host::isError(s)) s = host::mergeStatus(s, Reposition(v));
  if (!host::isError(s)) s = host::mergeStatus(s, MapDb(v, fileUpdate(v)));
  if (!host::isError(s))
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_WRITTEN, host::OP_UPDATE, 0));
  s = EndWrite(v, s);
  if (host::isError(s)) {
    guard.Restore();
    return s;
  }
  ClearChange(v);
  return s;
}

host::Status xxxUpdate(ViewInstance* v) {
  if (v->desc->flags & kViewStampOnUpdate) StampMaintenance(v);
  return genUpdate(v);
}

// --- delete ------------------------------------------------------------------------------------

host::Status DeleteBody(ViewInstance* v) {
  host::Status s = Reposition(v);
  if (host::isError(s)) return s;
  return MapDb(v, fileDelete(v));
}

host::Status genDelete(ViewInstance* v) { return DeleteWith(v, DeleteBody); }

host::Status DeleteWith(ViewInstance* v, host::Status (*body)(ViewInstance* v)) {
  host::Status s = CheckRights(v, host::OP_DELETE);
  if (s != host::VIEW_OK) return s;
  host::Status t = fileBegin(v);
  if (t != host::VIEW_OK) return MapDb(v, t);
  // The before-delete hook runs inside the delete's transaction, as it does
  // for each record of a delete all or filter delete: what it writes goes
  // with the record, and its veto or a later failure rolls it back.
  if (v->desc->hooks.beforeDelete != nullptr)
    s = mapViewError(host::OP_DELETE, v->desc->hooks.beforeDelete(v));
  // A record another writer changed since it was read is not deleted: the
  // change would be lost without a word.
  if (!host::isError(s)) s = host::mergeStatus(s, CheckEntityTag(v, host::OP_DELETE));
  if (!host::isError(s))
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_DELETING, host::OP_DELETE, 0));
  if (!host::isError(s)) s = host::mergeStatus(s, body(v));
  if (!host::isError(s))
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_DELETED, host::OP_DELETE, 0));
  s = EndWrite(v, s);
  if (host::isError(s)) return s;
  v->located = false;
  v->locked = false;
  v->verified = false;
  ClearChange(v);
  return s;
}

// --- unlock ----------------------------------------------------------------------------

host::Status genUnlock(ViewInstance* v) {
  host::Status s = MapDb(v, fileUnlock(v));
  if (s == host::VIEW_OK) v->locked = false;
  return s;
}

// --- operation adapters ------------------------------------------------------------------------

host::Status OpExists(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  int32_t exists = 0;
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  host::Status s = genExists(v, &exists);
  std::memcpy(r->lpArg1, &exists, sizeof exists);
  return s;
}

host::Status OpRead(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return xxxRead(v, false);
}

host::Status OpReadLock(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return xxxRead(v, true);
}

host::Status OpInsert(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return xxxInsert(v);
}

host::Status OpUpdate(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return xxxUpdate(v);
}

host::Status OpDelete(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genDelete(v);
}

host::Status OpUnlock(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return genUnlock(v);
}

}  // namespace tmpl
