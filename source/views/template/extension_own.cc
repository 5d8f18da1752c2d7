// The extension layer's shared lookups and its own row (extension_own.h).
#include "extension_own.h"

#include <cstring>
#include <string>
#include <vector>

#include "field_access.h"
#include "host/browse.h"
#include "host/record.h"
#include "host/statusmap.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "open.h"
#include "table_layer.h"
#include "viewcalls.h"

namespace tmpl::ext {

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

// --- the own row ---------------------------------------------------------------------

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

// --- the key copy ----------------------------------------------------------------------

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

}  // namespace tmpl::ext
