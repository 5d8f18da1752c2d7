// The two-table layer (two_table.h).
//
// Map: helpers (key segments, handles, reports); key copy; open check;
// record steps; browse step; filter delete (filter sets, one-call delete,
// record by record, the operation); adapter.
#include "two_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "field_info.h"
#include "filter_delete.h"
#include "host/browse.h"
#include "host/filter.h"
#include "host/link.h"
#include "host/message.h"
#include "host/record.h"
#include "host/table.h"
#include "host/value_text.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "notify.h"
#include "records.h"
#include "rights.h"
#include "table_layer.h"
#include "view_browse.h"

namespace tmpl {
namespace {

// --- helpers -------------------------------------------------------------------------

constexpr int32_t kSecond = 1;  // index of the second stored table

// The key-0 segments of a table: field indexes in its field list.
struct Key0 {
  const uint16_t* index;  // segment field indexes
  uint16_t count;
};

Key0 Key0Of(const TableDef& t) {
  if (t.keySpec == nullptr || t.keySpecWords < 2) return Key0{nullptr, 0};
  uint16_t count = t.keySpec[1];
  if (static_cast<size_t>(count) + 2 > t.keySpecWords) count = 0;
  return Key0{t.keySpec + 2, count};
}

bool InKey0(const Key0& k, int32_t fieldIndex) {
  for (uint16_t i = 0; i < k.count; ++i)
    if (k.index[i] == fieldIndex) return true;
  return false;
}

// Copies field `index` of table 0's image into table 1's image.
void CopyOne(ViewInstance* v, uint16_t index) {
  const ViewDescriptor& d = *v->desc;
  const TableDef& a = d.tables[0];
  const TableDef& b = d.tables[kSecond];
  if (index >= a.spec->fieldCount || index >= b.spec->fieldCount) return;
  const host::FieldEntry& from = a.fields[index];
  const host::FieldEntry& to = b.fields[index];
  const size_t size = from.wLength < to.wLength ? from.wLength : to.wLength;
  if (static_cast<size_t>(to.offset) + size > v->imageLength[kSecond]) return;
  std::memcpy(v->images[kSecond] + to.offset, v->images[0] + from.offset, size);
}

host::TableHandle Handle1(const ViewInstance* v) {
  return v->tableOpen[kSecond] ? v->tableHandles[kSecond] : 0;
}

// Table 1's handle, or a reported HOST_BAD_HANDLE in *s.
bool SecondReady(ViewInstance* v, host::Status* s) {
  if (Handle1(v) != 0) return true;
  *s = dbErrorV(v, host::HOST_BAD_HANDLE);
  return false;
}

// Positions table 1's handle on the row with the image's key 0.
host::Status PositionSecond(ViewInstance* v) {
  CopyKeyToSecond(v);
  return host::tblRelease(v->wLinkNo, Handle1(v), 0, v->images[kSecond], v->imageLength[kSecond]);
}

host::Status MapDb(ViewInstance* v, host::Status s) { return mapDatabaseError(v->wLinkNo, s); }

// The record table 0's image holds cannot be read: its row in table 1 is
// missing. Posts its line (messages.h MissingRowLine), an error.
void PostMissingSecond(ViewInstance* v) {
  const ViewDescriptor& d = *v->desc;
  const Key0 k = Key0Of(d.tables[0]);
  std::string key;
  for (uint16_t i = 0; i < k.count; ++i) {
    const host::FieldEntry& f = d.tables[0].fields[k.index[i]];
    key += (i == 0 ? "" : " ") + host::keyPartText(v->images[0] + f.offset, f.wLength, f.type);
  }
  const host::TableSpec& spec = *d.tables[kSecond].spec;
  std::string table(spec.name, sizeof spec.name);
  table.erase(table.find_last_not_of(' ') + 1);
  host::msgPostText(v->hpib, kSeverityError,
                    MissingRowLine(host::lnkOrg(v->wLinkNo), d.viewId, key, table));
}

// A field's name without its trailing blanks.
std::string ColumnName(const host::FieldEntry& e) {
  size_t len = 0;
  while (len < sizeof e.name && e.name[len] != '\0') ++len;
  while (len > 0 && e.name[len - 1] == ' ') --len;
  return std::string(e.name, len);
}

}  // namespace

bool IsTwoTable(const ViewInstance* v) {
  return v != nullptr && v->desc->layer == LayerKind::kTwoTable && v->desc->storedTableCount >= 2;
}

// --- key copy -------------------------------------------------------------------------

void CopyKeyToSecond(ViewInstance* v) {
  if (!IsTwoTable(v)) return;
  const Key0 k = Key0Of(v->desc->tables[0]);
  for (uint16_t i = 0; i < k.count; ++i) CopyOne(v, k.index[i]);
}

void CopyKeyFieldToSecond(ViewInstance* v, int32_t n) {
  if (!IsTwoTable(v) || !FieldValid(*v->desc, n)) return;
  const FieldAttr& a = v->desc->attrs[n];
  if (a.tblNo != 0 || !InKey0(Key0Of(v->desc->tables[0]), a.fieldIndex)) return;
  CopyOne(v, static_cast<uint16_t>(a.fieldIndex));
}

// --- open check ---------------------------------------------------------------------------

namespace {

// The definition's key 0 is the same fields in both tables.
bool SameKey0(const ViewDescriptor& d) {
  const Key0 a = Key0Of(d.tables[0]);
  const Key0 b = Key0Of(d.tables[kSecond]);
  if (a.count == 0 || a.count != b.count) return false;
  for (uint16_t i = 0; i < a.count; ++i) {
    const uint16_t x = a.index[i];
    if (b.index[i] != x || x >= d.tables[0].spec->fieldCount ||
        x >= d.tables[kSecond].spec->fieldCount)
      return false;
    const host::FieldEntry& f = d.tables[0].fields[x];
    const host::FieldEntry& g = d.tables[kSecond].fields[x];
    if (f.type != g.type || f.wLength != g.wLength) return false;
  }
  return true;
}

bool ExactFit(const host::TableSpec& spec, const host::TableInfo& info) {
  return info.recordLength == spec.recordLength && info.fieldCount == spec.fieldCount &&
         info.keyCount == spec.keyCount && info.key0Segments == spec.key0Segments &&
         std::memcmp(info.name, spec.name, sizeof info.name) == 0;
}

}  // namespace

host::Status TwoTableOpen(ViewInstance* v) {
  if (!IsTwoTable(v)) return host::VIEW_OK;
  const ViewDescriptor& d = *v->desc;
  if (!SameKey0(d) || !v->tableOpen[kSecond] ||
      !ExactFit(*d.tables[kSecond].spec, v->tableInfo[kSecond]))
    return dbErrorV(v, host::VIEW_TABLE_SMALLER);
  return host::VIEW_OK;
}

// --- record steps ---------------------------------------------------------------------------

host::Status TwoTableRead(ViewInstance* v, bool lock, host::Status first) {
  if (first != host::VIEW_OK || !IsTwoTable(v)) return first;
  host::Status s = host::VIEW_OK;
  if (!SecondReady(v, &s)) return s;
  CopyKeyToSecond(v);
  s = host::tblRead(v->wLinkNo, Handle1(v), 0, v->images[kSecond], v->imageLength[kSecond], lock);
  if (s == host::DB_NOT_FOUND) {
    PostMissingSecond(v);
    return s;
  }
  return s == host::VIEW_OK ? s : dbErrorV(v, s);
}

host::Status TwoTableInsert(ViewInstance* v, host::Status first) {
  if (first != host::VIEW_OK || !IsTwoTable(v)) return first;
  host::Status s = host::VIEW_OK;
  if (!SecondReady(v, &s)) return s;
  CopyKeyToSecond(v);
  s = host::tblInsert(v->wLinkNo, Handle1(v), v->images[kSecond], v->imageLength[kSecond]);
  return s == host::VIEW_OK ? s : dbErrorV(v, s);
}

host::Status TwoTableUpdate(ViewInstance* v, host::Status first) {
  if (first != host::VIEW_OK || !IsTwoTable(v)) return first;
  host::Status s = host::VIEW_OK;
  if (!SecondReady(v, &s)) return s;
  s = PositionSecond(v);
  if (s == host::VIEW_OK)
    s = host::tblUpdate(v->wLinkNo, Handle1(v), v->images[kSecond], v->imageLength[kSecond]);
  return s == host::VIEW_OK ? s : dbErrorV(v, s);
}

host::Status TwoTableDelete(ViewInstance* v, host::Status first) {
  if (first != host::VIEW_OK || !IsTwoTable(v)) return first;
  host::Status s = host::VIEW_OK;
  if (!SecondReady(v, &s)) return s;
  s = PositionSecond(v);
  if (s == host::DB_NOT_FOUND) return host::VIEW_OK;
  if (s == host::VIEW_OK) s = host::tblDelete(v->wLinkNo, Handle1(v));
  return s == host::VIEW_OK ? s : dbErrorV(v, s);
}

host::Status TwoTableUnlock(ViewInstance* v, host::Status first) {
  if (first != host::VIEW_OK || !IsTwoTable(v)) return first;
  host::Status s = host::VIEW_OK;
  if (!SecondReady(v, &s)) return s;
  s = host::tblUnlock(v->wLinkNo, Handle1(v));
  return s == host::VIEW_OK ? s : dbErrorV(v, s);
}

host::Status TwoTableEmpty(ViewInstance* v, host::Status first) {
  if (first != host::VIEW_OK || !IsTwoTable(v)) return first;
  host::Status s = host::VIEW_OK;
  if (!SecondReady(v, &s)) return s;
  s = host::tblEmpty(v->wLinkNo, Handle1(v));
  return s == host::VIEW_OK ? s : dbErrorV(v, s);
}

// --- browse step -------------------------------------------------------------------------------

host::Status TwoTableFetched(ViewInstance* v, bool lock) {
  if (!IsTwoTable(v)) return host::VIEW_OK;
  return MapDb(v, TwoTableRead(v, lock, host::VIEW_OK));
}

// --- filter delete -------------------------------------------------------------------------------

namespace {

// The view fields of table 0 (all, or only its key-0 fields).
std::vector<int32_t> FirstTableFields(const ViewDescriptor& d, bool keyOnly) {
  const Key0 k = Key0Of(d.tables[0]);
  std::vector<int32_t> ids;
  for (int32_t n = 1; n <= d.fieldCount; ++n) {
    if (!FieldValid(d, n) || d.attrs[n].tblNo != 0) continue;
    if (keyOnly && !InKey0(k, d.attrs[n].fieldIndex)) continue;
    ids.push_back(n);
  }
  return ids;
}

bool RefersOnly(const host::Filter* f, const std::vector<int32_t>& ids) {
  return host::filterRefersOnly(f, ids.data(), static_cast<int>(ids.size()));
}

// Table 1's column name of a key-0 view field (the field with the same
// index in table 1's list).
bool SecondFieldName(void* ctx, int32_t id, std::string* name) {
  const ViewDescriptor& d = *static_cast<ViewInstance*>(ctx)->desc;
  if (!FieldValid(d, id) || d.attrs[id].tblNo != 0) return false;
  const int32_t index = d.attrs[id].fieldIndex;
  if (!InKey0(Key0Of(d.tables[0]), index) || index >= d.tables[kSecond].spec->fieldCount)
    return false;
  *name = ColumnName(d.tables[kSecond].fields[index]);
  return true;
}

host::Status Render(ViewInstance* v, const host::Filter* f, host::FilterNameFn name,
                    std::string* text) {
  text->clear();
  if (host::filterIsEmpty(f)) return host::VIEW_OK;
  const host::Status s = host::filterRender(f, name, v, text);
  if (s == host::VIEW_OK) return s;
  return mapFilterError(kFilterOpRender, filterErrorV(v, kFilterOpRender, s));
}

// One host delete per table: the filter names only key-0 fields.
host::Status DeleteByKeyFilter(ViewInstance* v, const host::Filter* f) {
  std::string first, second;
  host::Status s = Render(v, f, FilterFieldName, &first);
  if (s == host::VIEW_OK) s = Render(v, f, SecondFieldName, &second);
  if (s != host::VIEW_OK) return s;
  host::Status d = host::tblFilterDelete(v->wLinkNo, v->tableHandles[0], first.c_str());
  if (d == host::VIEW_OK) d = host::tblFilterDelete(v->wLinkNo, Handle1(v), second.c_str());
  return d == host::VIEW_OK ? d : MapDb(v, dbErrorV(v, d));
}

host::Status CalcFields(ViewInstance* v) {
  if (v->desc->hooks.calcFields == nullptr) return host::VIEW_OK;
  return mapViewError(host::OP_FILTER_DELETE, v->desc->hooks.calcFields(v));
}

// Record by record: walks table 0 in the current key's order under the
// filter's table-0 part from its first record; each row is completed from
// table 1, tested against the whole filter when the table could not test
// all of it, offered to the before-delete hook and deleted from both
// tables. 0 at the end of the walk.
host::Status DeleteEach(ViewInstance* v, const host::Filter* f, bool tableTestsAll) {
  host::Status s = InitFields(v);
  if (host::isError(s)) return s;
  BrowseReset(v);
  v->locked = false;
  std::string text;
  {
    host::FilterHolder reduced;
    const host::Filter* part = f;
    if (!tableTestsAll) {
      reduced.reset(host::filterReduce(f));
      if (reduced.get() == nullptr)
        return mapFilterError(kFilterOpCopy,
                              filterErrorV(v, kFilterOpCopy, host::VIEW_NO_FILTER_MEMORY));
      part = reduced.get();
    }
    s = Render(v, part, FilterFieldName, &text);
    if (s != host::VIEW_OK) return s;
  }
  const host::TableHandle h = v->tableHandles[0];
  s = host::tblBrowse(v->wLinkNo, h, v->tableKey, v->images[0], v->imageLength[0], 0, 0,
                      text.c_str());
  for (;;) {
    if (s == host::DB_END_OF_TABLE) return host::VIEW_OK;
    if (s != host::VIEW_OK) return MapDb(v, dbErrorV(v, s));
    s = TwoTableFetched(v, true);
    if (s != host::VIEW_OK) return s;
    s = CalcFields(v);
    if (host::isError(s)) return s;
    bool match = true;
    if (!tableTestsAll) {
      const host::Status e = host::filterEvaluate(f, FilterFieldValue, v);
      if (e != host::VIEW_OK && e != host::FILTER_NO_MATCH)
        return mapFilterError(kFilterOpEvaluate, filterErrorV(v, kFilterOpEvaluate, e));
      match = e == host::VIEW_OK;
    }
    if (match) {
      v->located = true;
      v->locked = true;
      if (v->desc->hooks.beforeDelete != nullptr) {
        s = mapViewError(host::OP_FILTER_DELETE, v->desc->hooks.beforeDelete(v));
        if (host::isError(s)) return s;
      }
      s = DeleteBody(v);
      if (host::isError(s)) return s;
    }
    s = host::tblFetch(v->wLinkNo, h, v->images[0], v->imageLength[0]);
  }
}

}  // namespace

host::Status TwoTableFilterDelete(ViewInstance* v, const char* text, int32_t flags) {
  if (!IsTwoTable(v)) return genFilterDelete(v, text, flags);
  host::Status s = CheckRights(v, host::OP_FILTER_DELETE);
  if (s != host::VIEW_OK) return s;
  if (!v->tableOpen[0] || Handle1(v) == 0) return MapDb(v, dbErrorV(v, host::HOST_BAD_HANDLE));
  host::FilterHolder f;
  s = OperationFilter(v, text, &f);
  if (s != host::VIEW_OK) return s;

  const ViewDescriptor& d = *v->desc;
  const bool firstOnly = RefersOnly(f.get(), FirstTableFields(d, false));            // S
  const bool keyOnly = firstOnly && RefersOnly(f.get(), FirstTableFields(d, true));  // K
  const int32_t mode = flags & kFilterDeleteModeMask;
  if (!keyOnly && mode == 2) return RefuseFilterDelete(v);

  return FilterDeleteRun(
      v, FilterDeleteKind::kOwnRecords, reinterpret_cast<intptr_t>(text), [&]() -> host::Status {
        // A filter on the shared key selects the same rows in both tables. Any
        // other filter goes record by record, so the second rows of exactly
        // the deleted records go with them.
        return keyOnly && d.hooks.beforeDelete == nullptr ? DeleteByKeyFilter(v, f.get())
                                                          : DeleteEach(v, f.get(), firstOnly);
      });
}

// --- adapter
// ----------------------------------------------------------------------------------------

host::Status OpTwoTableFilterDelete(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                                    int32_t) {
  return TwoTableFilterDelete(v, static_cast<const char*>(r->lpArg1), r->lField);
}

// --- the layer's record ------------------------------------------------------------------

namespace {

OpHandler TwoTableHandler(const ViewDescriptor& d, int32_t op) {
  return op == host::OP_FILTER_DELETE && d.storedTableCount >= 2 ? OpTwoTableFilterDelete : nullptr;
}

// The second table's step after each call on the first.
host::Status TwoTableCall(ViewInstance* v, TableCall call, bool lock, host::Status first) {
  switch (call) {
    case TableCall::kRead: return TwoTableRead(v, lock, first);
    case TableCall::kInsert: return TwoTableInsert(v, first);
    case TableCall::kUpdate: return TwoTableUpdate(v, first);
    case TableCall::kDelete: return TwoTableDelete(v, first);
    case TableCall::kUnlock: return TwoTableUnlock(v, first);
    case TableCall::kEmpty: return TwoTableEmpty(v, first);
  }
  return first;
}

// A put of a key-0 field goes into the second table's image too.
host::Status TwoTablePut(ViewInstance* v, int32_t n, host::Status status) {
  CopyKeyFieldToSecond(v, n);
  return status;
}

}  // namespace

const LayerOps kTwoTableLayer = {
    .kind = LayerKind::kTwoTable,
    .name = "two-table",
    .handler = TwoTableHandler,
    .afterTableOpen = TwoTableOpen,
    .afterTableCall = TwoTableCall,
    .afterRowFetched = TwoTableFetched,
    .afterPut = TwoTablePut,
};

}  // namespace tmpl
