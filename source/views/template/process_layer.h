// The process layer (LayerKind::kProcess): the template's build for a view
// that does something rather than keep records, such as data activation or
// the integrity check.
//
// The view's record is a request: its one table (tableCount 1,
// storedTableCount 0, no keys) lives only in the instance and is never
// stored. Get, put, verify, init and the write flows work on it as on any
// record; the table layer has nothing behind it (table_layer.h). The view's
// process hook (ViewHooks::processEtc) is what Process (operation 31) runs.
//
// The subview table is the view's composite list, every entry opened on
// demand (headerComposites, detailComposites and hierarchyComposites 0,
// onDemandComposites the entry count), so subview c is composite c:
//   {"QX0110", 0x40, 0, 0}   a view by ID, open flags 0x40, company link
//   {"CS0004", 0x40, 1, 0}   the same on the session's system link
//   {"QX0190", 0x40, 0, kCmpSubscribe}   with notifications from it
// A process hook opens the entries it needs with OpenSubview (or the
// composite calls of composites.h: LoadOneView, OpenComposite,
// CloseComposite) and reaches an open one through SubviewRvh/SubviewView;
// every entry still open is closed when the instance closes.
//
// The view's own state object (a generator's run state, the application
// record handle) is made by ViewHooks::newState at open and destroyed by
// ViewHooks::deleteState at close and on a failed open; ViewState<T>(v)
// gives it back (instance.h).
//
// Operations that answer differently from the template:
//   2 composites                 count 0
//   11 exists                    always 1 (the record always exists)
//   12 record changed            the instance's changed flag
//   20 security, -10002          all rights (31)
//   21 order                     0 for the current order; any other
//                                number: key-index message, 1121
//   22 key count                 0
//   23 key                       key-index message, 1121
//   25 post, -10101 revision post
//                                REVISION_POSTING, then REVISION_POSTED
//                                on success or REVISION_CANCELLED on
//                                failure; nothing is stored
//   28 create, 32 drop           nothing, 0 (the view has no table)
//   31 process                   the right ProcessDef::processRight names
//                                (message 32708 and 1060 when the user
//                                lacks it, nothing run), then the hook
//   35 unlock                    0
//   -10149 handles               none (0)
//   18 browse, 19 and 33 fetch, -10052 filter select, -10051 filter
//   fetch, -10053 filter count, -10050 filter delete
//                                the filter is compiled against the view's
//                                fields and evaluated on the one record
// The identification answers 5 (0 tables) and 6 (no names; 1081 for a
// negative size) follow from the definition's 0 stored tables.
#ifndef TEMPLATE_PROCESS_LAYER_H
#define TEMPLATE_PROCESS_LAYER_H

#include <cstdint>

#include "descriptor.h"
#include "host/runtime.h"
#include "host/status.h"
#include "instance.h"
#include "layer_defs.h"
#include "layer_ops.h"

namespace tmpl {

// The definition a view declares (ProcessDef) is in layer_defs.h.

// --- the dispatch hook --------------------------------------------------------

// The process layer's handler of operation `op` for view `d`, or nullptr
// when the template's common handler serves it (or `d` is no process view).
OpHandler ProcessHandler(const ViewDescriptor& d, int32_t op);

// The subview calls a process hook makes (OpenSubview, SubviewRvh,
// SubviewView) are in layer_defs.h.

// --- bodies ---------------------------------------------------------------------------

// Operation 31 of a process view: the right check, then the process hook,
// its status mapped for the operation.
host::Status genProcessView(ViewInstance* v);

// Operations 25 (level 1) and -10101: REVISION_POSTING (info level), then
// REVISION_POSTED on success or REVISION_CANCELLED (info level, extra 0)
// when POSTING answered an error, which is answered.
host::Status ProcessPost(ViewInstance* v, int32_t level);

// Operation 18 on the one record: INSTANCE_FILTER as the template fires it
// (its error ends the browse), then the filter is compiled; a filter that
// does not compile is reported and answered, and the browse delivers
// nothing until the next one.
host::Status ProcessBrowse(ViewInstance* v, const char* text, bool ascending);

// Operations 19, 33 and -10051: the read right, then the one record when it
// satisfies the browse filter (the calculated-fields hook first) and was
// not delivered since the browse began: RECORD_RETRIEVED, located. Else
// VIEW_END.
host::Status ProcessFetch(ViewInstance* v, int32_t op);

// Operation -10053: *count 1 when the record satisfies `text` (null: the
// browse filter), else 0.
host::Status ProcessFilterCount(ViewInstance* v, const char* text, uint32_t* count);

// Operation -10050: the delete right; when the record satisfies `text`,
// the filter delete's notifications and the before-delete hook, nothing
// stored.
host::Status ProcessFilterDelete(ViewInstance* v, const char* text);

}  // namespace tmpl

#endif  // TEMPLATE_PROCESS_LAYER_H
