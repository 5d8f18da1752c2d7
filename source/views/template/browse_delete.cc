// Deleting by browse (view_browse.h): delete all, filter delete and the
// one-call delete of the rows a filter selects, with the walk that offers
// every record to a view's before-delete hook first.
//
// Map: record by record; delete all; filter delete.
#include "view_browse.h"

#include <cstdint>

#include "browse_state.h"
#include "filter_delete.h"
#include "host/browse.h"
#include "hostmap.h"
#include "init_verify.h"
#include "layer_ops.h"
#include "messages.h"
#include "notify.h"
#include "records.h"
#include "rights.h"
#include "table_layer.h"

namespace tmpl {

// --- record by record --------------------------------------------------------------------

namespace browse {
namespace {

// Deletes record by record every record that satisfies `f`: each fetched
// record goes through the view's before-delete hook (whose error vetoes
// the whole delete) and is deleted before the next is fetched; 0 when the
// walk reached the end.
host::Status DeleteEach(ViewInstance* v, const host::Filter* f, TableFilter* table) {
  host::Status s = InitFields(v);
  if (host::isError(s)) return s;
  // The walk starts at the first record of the filter, whatever browse was
  // in progress, and without the skip of the current record: a matching
  // record the caller stood on is deleted too. It reads record by record
  // (no read-ahead block), so each record is current when it is deleted.
  BrowseReset(v);
  v->locked = false;
  const FetchPlan plan{f, table, true, false};
  for (;;) {
    s = FetchBodyGen(v, 0, plan, true);
    if (s == host::VIEW_END) return host::VIEW_OK;
    if (host::isError(s)) return s;
    if (v->desc->hooks.beforeDelete != nullptr) {
      s = mapViewError(host::OP_FILTER_DELETE, v->desc->hooks.beforeDelete(v));
      if (host::isError(s)) return s;
    }
    s = DeleteBody(v);
    if (host::isError(s)) return s;
  }
}

}  // namespace
}  // namespace browse

host::Status DeleteEachRecord(ViewInstance* v) {
  browse::TableFilter none;
  const host::Status s = browse::DeleteEach(v, nullptr, &none);
  BrowseReset(v);
  return s;
}

// --- delete all --------------------------------------------------------------------------

host::Status genDeleteAll(ViewInstance* v) {
  host::Status s = CheckRights(v, host::OP_DELETE_ALL);
  if (s != host::VIEW_OK) return s;
  host::Status t = fileTransBegin(v);
  if (t != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, t);
  s = host::mergeStatus(s, NotifyFire(v, host::RECORD_DELETING, host::OP_DELETE_ALL, 0));
  // A view that guards its records with a before-delete hook has every
  // record offered to it, as a single delete would; a veto rolls the whole
  // delete back.
  if (!host::isError(s)) {
    s = host::mergeStatus(s, v->desc->hooks.beforeDelete != nullptr
                                 ? DeleteEachRecord(v)
                                 : mapDatabaseError(v->wLinkNo, fileEmpty(v)));
  }
  if (!host::isError(s))
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_DELETED, host::OP_DELETE_ALL, 0));
  s = EndWrite(v, s);
  if (host::isError(s)) return s;
  // The image stays as it was, but no stored record carries it any more.
  v->located = false;
  v->locked = false;
  return s;
}

// --- filter delete -----------------------------------------------------------------------

host::Status genFilterDelete(ViewInstance* v, const char* text, int32_t) {
  host::Status s = CheckRights(v, host::OP_FILTER_DELETE);
  if (s != host::VIEW_OK) return s;
  if (!browse::TableReady(v))
    return mapDatabaseError(v->wLinkNo, dbErrorV(v, host::HOST_BAD_HANDLE));
  host::FilterHolder f;
  s = OperationFilter(v, text, &f);
  if (s != host::VIEW_OK) return s;
  // A filter that names fields the table cannot test, or a walk that keeps
  // to some key segments, deletes what a fetch finds, record by record.
  const bool tableCall = host::filterRefersOnlyStored(f.get()) &&
                         v->desc->hooks.beforeDelete == nullptr && LayerPinnedSegments(v) == 0;
  // The filter is the delete's own (a copy of the browse's when no text is
  // given), so that a hook that starts another browse cannot take it away.
  browse::TableFilter table;
  bool reduced = false;
  s = browse::TableFilterOf(v, f.get(), &table, &reduced);
  if (s != host::VIEW_OK) return s;

  const host::Filter* filter = f.get();
  return FilterDeleteRun(
      v, FilterDeleteKind::kOwnRecords, reinterpret_cast<intptr_t>(text), [&]() -> host::Status {
        // One host delete when the table can test the whole filter, unless
        // the view guards its records with a before-delete hook: then every
        // record is offered to the hook, as a single delete would.
        return tableCall ? DeleteRowsByFilter(v, filter) : browse::DeleteEach(v, filter, &table);
      });
}

host::Status DeleteRowsByFilter(ViewInstance* v, const host::Filter* f) {
  browse::TableFilter table;
  bool reduced = false;
  const host::Status s = browse::TableFilterOf(v, f, &table, &reduced);
  if (s != host::VIEW_OK) return s;
  const host::Filter* bound = nullptr;
  host::Status d = browse::BoundFilter(v, &table, &bound);
  if (d != host::VIEW_OK) return mapDatabaseError(v->wLinkNo, d);
  d = host::tblFilterDeleteCompiled(v->wLinkNo, v->tableHandles[0], bound);
  return d == host::VIEW_OK ? d : mapDatabaseError(v->wLinkNo, dbErrorV(v, d));
}

host::Status RefuseFilterDelete(ViewInstance* v) {
  return mapFilterError(kFilterOpRefused, filterErrorV(v, kFilterOpRefused, host::FILTER_REFUSED));
}

}  // namespace tmpl
