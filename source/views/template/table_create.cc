// Creating and dropping a view's tables (table_create.h).
//
// Map: helpers; create and drop; operation adapters.
#include "table_create.h"

#include "host/table.h"
#include "hostmap.h"
#include "messages.h"
#include "open.h"
#include "table_layer.h"

namespace tmpl {
namespace {

// --- helpers -----------------------------------------------------------------------

// Drops the stored tables 0..count-1 of `d`, last first; the first failure
// (already reported or not) is returned after every drop was tried.
host::Status DropTables(const ViewDescriptor& d, uint16_t link, host::SessionId session,
                        int32_t count) {
  host::Status first = host::VIEW_OK;
  for (int32_t i = count - 1; i >= 0; --i) {
    host::Status s = host::tblDrop(link, d.tables[i].spec);
    if (s != host::VIEW_OK) {
      dbError(d, link, session, s);
      if (first == host::VIEW_OK) first = s;
    }
  }
  return first;
}

// Runs the after-create hook of `d` in a transaction of a fresh instance
// on the link: commit when its status is no error (0, 10, negative or
// VIEW_SKIP), else roll back. *committed tells whether the hook's work
// was committed; the status is the hook's, or the failure that stopped it.
host::Status RunAfterCreate(const ViewDescriptor& d, uint16_t link, host::SessionId session,
                            bool* committed) {
  *committed = false;
  void* out = nullptr;
  host::Status s = OpenBody(d, 0, session, link, 0, nullptr, 0, &out);
  if (out == nullptr) return host::isError(s) ? s : host::VIEW_SKIP;
  auto* v = static_cast<ViewInstance*>(out);
  host::Status t = fileTransBegin(v);
  if (t != host::VIEW_OK) {
    genClose(v);
    return t;
  }
  s = host::mergeStatus(s, mapViewError(host::OP_CREATE, d.hooks.afterCreate(v)));
  if (!host::isError(s) || s == host::VIEW_SKIP) {
    t = fileTransCommit(v);
    if (t == host::VIEW_OK) *committed = true;
    else s = t;  // a failed commit leaves nothing of the hook's work behind
  } else {
    fileTransRollback(v);
  }
  genClose(v);
  return s;
}

}  // namespace

// --- create and drop -------------------------------------------------------------------

host::Status fileCreate(const ViewDescriptor& d, uint16_t link, host::SessionId session,
                        bool runHook) {
  for (int32_t i = 0; i < d.storedTableCount; ++i) {
    const TableDef& t = d.tables[i];
    host::Status s = host::tblCreate(link, t.spec, t.fields, t.keySpec);
    if (s != host::VIEW_OK) {
      dbError(d, link, session, s);
      DropTables(d, link, session, i);
      return s;
    }
  }
  return runHook ? fileAfterCreate(d, link, session) : host::VIEW_OK;
}

host::Status fileAfterCreate(const ViewDescriptor& d, uint16_t link, host::SessionId session) {
  if (d.hooks.afterCreate == nullptr || d.hooks.afterCreate == NoHook) return host::VIEW_OK;
  bool committed = false;
  host::Status s = RunAfterCreate(d, link, session, &committed);
  if (!committed) {
    DropTables(d, link, session, d.storedTableCount);
    if (!host::isError(s)) s = host::VIEW_SKIP;
  }
  return s;
}

host::Status fileDrop(const ViewDescriptor& d, uint16_t link, host::SessionId session) {
  return DropTables(d, link, session, d.storedTableCount);
}

host::Status genCreate(const ViewDescriptor& d, host::RotoRequest* r) {
  const auto session = static_cast<host::SessionId>(r->lParam);
  const auto link = static_cast<uint16_t>(r->wParam & 0xFFFF);
  return mapDatabaseError(link, fileCreate(d, link, session));
}

host::Status genDrop(const ViewDescriptor& d, host::RotoRequest* r) {
  const auto session = static_cast<host::SessionId>(r->lParam);
  const auto link = static_cast<uint16_t>(r->wParam & 0xFFFF);
  return mapDatabaseError(link, fileDrop(d, link, session));
}

// --- operation adapters ----------------------------------------------------------------------

host::Status OpCreate(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  return genCreate(d, r);
}

host::Status OpDrop(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  return genDrop(d, r);
}

}  // namespace tmpl
