// Creating and dropping a view's stored tables (operations 28 and 32),
// with the view's after-create hook run on a fresh instance of the view.
// A failing create leaves no table of the view behind. Failures are
// reported once, where they happen, with the host's database statuses.
//
// Map: create and drop; operation adapters.
#ifndef TEMPLATE_TABLE_CREATE_H
#define TEMPLATE_TABLE_CREATE_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/session.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// --- create and drop -----------------------------------------------------------

// Creates the stored tables of view `d` on `link` for `session`, first to
// last. Then, when the view has an after-create hook, opens an instance on
// the link, begins a transaction, runs the hook and commits when the
// hook's status is no error (0, 10, negative or VIEW_SKIP), else rolls
// back; the instance is closed. Any failure after the first create drops
// the tables created, last first, so a failing create leaves no table.
// Returns the first failure (reported) or the hook's status.
// With runHook false only the tables are made: a layer that fills them
// first (the extension's own rows) runs the hook itself afterwards with
// fileAfterCreate.
host::Status fileCreate(const ViewDescriptor& d, uint16_t link, host::SessionId session,
                        bool runHook = true);

// The after-create step of fileCreate on tables that exist: runs the hook
// (when the view has one) and drops the tables when its work was not
// committed. Returns the hook's status or the failure that stopped it.
host::Status fileAfterCreate(const ViewDescriptor& d, uint16_t link, host::SessionId session);

// Drops the view's stored tables (last first). Reported; the first failure
// is returned after every drop was tried.
host::Status fileDrop(const ViewDescriptor& d, uint16_t link, host::SessionId session);

// Operation 28 (session lParam, link wParam): fileCreate mapped for the
// link. Operation 32: fileDrop, mapped the same way.
host::Status genCreate(const ViewDescriptor& d, host::RotoRequest* r);
host::Status genDrop(const ViewDescriptor& d, host::RotoRequest* r);

// --- operation adapters (dispatch table) --------------------------------------

host::Status OpCreate(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size);
host::Status OpDrop(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size);

}  // namespace tmpl

#endif  // TEMPLATE_TABLE_CREATE_H
