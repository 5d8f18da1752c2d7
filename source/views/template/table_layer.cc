// The table layer (table_layer.h).
//
// Map: helpers; open, probe and close; record calls; transactions.
#include "table_layer.h"

#include <cstring>

#include "host/link.h"
#include "host/record.h"
#include "host/table.h"
#include "hostmap.h"
#include "layer_ops.h"
#include "messages.h"

namespace tmpl {
namespace {

// --- helpers -----------------------------------------------------------------------

// True for the statuses a caller expects and reports itself, if at all.
bool Quiet(host::Status s, host::Status a, host::Status b = 0) {
  return s == 0 || s == a || (b != 0 && s == b);
}

// Reports `s` unless it is one of the expected statuses (a, b).
host::Status Report(ViewInstance* v, host::Status s, host::Status a = 0, host::Status b = 0) {
  if (Quiet(s, a, b)) return s;
  return dbErrorV(v, s);
}

// The first stored table's handle, or 0 when it is not open.
host::TableHandle Handle0(const ViewInstance* v) {
  return v->desc->storedTableCount > 0 && v->tableOpen[0] ? v->tableHandles[0] : 0;
}

size_t Size0(const ViewInstance* v) { return v->imageLength[0]; }

// A process view's record lives only in the instance: its table calls do
// nothing. Its transactions are still its link's, like every view's: the
// work a process does through its subviews on that link is held by them.
bool Tableless(const ViewInstance* v) { return LayerOf(v).tableless; }

// A record call on a view whose table is not open (a view without stored
// table, or an instance whose open failed part way). A process view has
// nothing to read or write: 0.
host::Status NoTable(ViewInstance* v) {
  if (Tableless(v)) return host::VIEW_OK;
  return dbErrorV(v, host::HOST_BAD_HANDLE);
}

// The size check of one opened table against its definition.
bool TableFits(const host::TableSpec& spec, const host::TableInfo& info) {
  return info.recordLength >= spec.recordLength && info.fieldCount >= spec.fieldCount &&
         info.keyCount >= spec.keyCount && info.key0Segments == spec.key0Segments &&
         std::memcmp(info.name, spec.name, sizeof info.name) == 0;
}

}  // namespace

// --- open, probe and close -----------------------------------------------------------

host::Status fileProbe(ViewInstance* v, int32_t index, host::TableInfo* info) {
  std::memset(info, 0, sizeof *info);
  std::memset(info->name, ' ', sizeof info->name);
  if (Tableless(v)) return host::VIEW_OK;  // an empty description, the host not asked
  host::Status s = host::tblProbe(v->wLinkNo, v->desc->tables[index].spec, info);
  return Report(v, s);
}

host::Status fileOpen(ViewInstance* v) {
  const ViewDescriptor& d = *v->desc;
  for (int32_t i = 0; i < d.storedTableCount; ++i) {
    const host::TableSpec& spec = *d.tables[i].spec;
    host::TableHandle h = 0;
    host::Status s = host::tblOpen(v->wLinkNo, &spec, 0, &h);
    if (s != host::VIEW_OK) return Report(v, s);
    v->tableHandles[i] = h;
    v->tableOpen[i] = 1;
    s = fileProbe(v, i, &v->tableInfo[i]);
    if (s != host::VIEW_OK) return s;
    if (!TableFits(spec, v->tableInfo[i])) return dbErrorV(v, host::VIEW_TABLE_SMALLER);
  }
  return host::VIEW_OK;
}

host::Status fileClose(ViewInstance* v) {
  host::Status first = host::VIEW_OK;
  for (int32_t i = 0; i < v->desc->storedTableCount; ++i) {
    if (!v->tableOpen[i]) continue;
    host::Status s = host::tblClose(v->wLinkNo, v->tableHandles[i]);
    v->tableOpen[i] = 0;
    v->tableHandles[i] = 0;
    if (s != host::VIEW_OK && first == host::VIEW_OK) first = dbErrorV(v, s);
  }
  return first;
}

// --- record calls -------------------------------------------------------------------------

host::Status fileRead(ViewInstance* v, bool lock) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  host::Status s = host::tblRead(v->wLinkNo, h, v->tableKey, v->images[0], Size0(v), lock);
  return LayerAfterTableCall(v, TableCall::kRead, lock, Report(v, s, host::DB_NOT_FOUND));
}

host::Status fileExists(ViewInstance* v) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  host::Status s = host::tblExists(v->wLinkNo, h, v->tableKey, v->images[0], Size0(v));
  return Report(v, s, host::DB_NOT_FOUND);
}

host::Status fileInsert(ViewInstance* v) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  const host::Status s = Report(v, host::tblInsert(v->wLinkNo, h, v->images[0], Size0(v)));
  return LayerAfterTableCall(v, TableCall::kInsert, false, s);
}

host::Status fileRelease(ViewInstance* v) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  const uint16_t key = (!v->fetchPositioned || v->firstFetch) ? v->tableKey : 0xFFFF;
  host::Status s = host::tblRelease(v->wLinkNo, h, key, v->images[0], Size0(v));
  return Report(v, s, host::DB_NOT_FOUND);
}

host::Status fileUpdate(ViewInstance* v) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  host::Status s = host::tblUpdate(v->wLinkNo, h, v->images[0], Size0(v));
  if (s == host::DB_NO_CURRENT) {
    s = host::tblRelease(v->wLinkNo, h, v->tableKey, v->images[0], Size0(v));
    if (s == host::VIEW_OK) s = host::tblUpdate(v->wLinkNo, h, v->images[0], Size0(v));
  }
  return LayerAfterTableCall(v, TableCall::kUpdate, false, Report(v, s));
}

host::Status fileDelete(ViewInstance* v) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  host::Status s = host::tblDelete(v->wLinkNo, h);
  if (s == host::DB_NO_CURRENT) {
    s = host::tblRelease(v->wLinkNo, h, v->tableKey, v->images[0], Size0(v));
    if (s == host::VIEW_OK) s = host::tblDelete(v->wLinkNo, h);
  }
  return LayerAfterTableCall(v, TableCall::kDelete, false, Report(v, s));
}

host::Status fileLock(ViewInstance* v) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  return Report(v, host::tblLock(v->wLinkNo, h), host::DB_LOCKED);
}

host::Status fileUnlock(ViewInstance* v) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  const host::Status s = Report(v, host::tblUnlock(v->wLinkNo, h));
  return LayerAfterTableCall(v, TableCall::kUnlock, false, s);
}

host::Status fileEmpty(ViewInstance* v) {
  const host::TableHandle h = Handle0(v);
  if (h == 0) return NoTable(v);
  const host::Status s = Report(v, host::tblEmpty(v->wLinkNo, h));
  return LayerAfterTableCall(v, TableCall::kEmpty, false, s);
}

// --- transactions -------------------------------------------------------------------------

host::Status fileTransBegin(ViewInstance* v) {
  int16_t level = 0;
  host::Status s = host::lnkGetTransLevel(v->wLinkNo, &level);
  if (s != host::VIEW_OK) return Report(v, s);
  v->call.transLevel = static_cast<uint16_t>(level);
  if (v->transIds >= kMaxTransLevels) return dbErrorV(v, host::TRANS_TOO_DEEP);
  uint32_t id = 0;
  s = host::lnkBeginTrans(v->wLinkNo, &level, &id);
  if (s != host::VIEW_OK) return Report(v, s);
  v->transIdStack[v->transIds] = static_cast<int32_t>(id);
  ++v->transIds;
  v->call.transLevel = static_cast<uint16_t>(level);
  return host::VIEW_OK;
}

namespace {

using EndCall = host::Status (*)(host::LinkId, int16_t*, uint32_t);

host::Status EndLevel(ViewInstance* v, EndCall end) {
  if (v->transIds < 1) {
    v->transIds = 0;
    return dbErrorV(v, host::TRANS_NONE);
  }
  --v->transIds;
  int16_t level = 0;
  host::Status s = end(v->wLinkNo, &level, static_cast<uint32_t>(v->transIdStack[v->transIds]));
  if (s != host::VIEW_OK && s != host::VIEW_SKIP) {
    v->transIds = 0;
    host::lnkGetTransLevel(v->wLinkNo, &level);
  }
  v->call.transLevel = static_cast<uint16_t>(level < 0 ? 0 : level);
  return Report(v, s);
}

}  // namespace

host::Status fileTransCommit(ViewInstance* v) { return EndLevel(v, host::lnkCommitTrans); }

host::Status fileTransRollback(ViewInstance* v) { return EndLevel(v, host::lnkRollbackTrans); }

}  // namespace tmpl
