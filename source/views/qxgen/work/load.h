// Loading a design view's lines into its work table (QX0111 into QXROWD,
// QX0121 into QXCOLD).
//
// LoadFromView browses the open detail view in `slot` (the caller has
// composed it under its header and positioned the header, so the view
// answers only that header's lines), gets every record's fields 1..N in
// one field block and inserts them as one row with "INSERT INTO <table>
// VALUES (?,...)": texts at full width, 16-bit values without sign,
// packed decimals as their 10 bytes. The load only inserts: a reload
// empties the table first (WorkDb::EmptyTable).
//
// Statuses: 0 (or 10, or a negative status kept from the record clear, the
// browse, a fetch or a block get); the host's status of a failed record
// clear, browse, fetch (only VIEW_END ends the loop) or block get (9901
// when the block cannot be built); SQLite's code after "SQL error: %s\n"
// for a failed prepare, after the binder's message for a failed bind, and
// 1 after "SQL error: %s\n" for a failed insert. Rows inserted before a
// failure stay; the caller ends the run. Failing calls are traced.
//
// `check`, when given, is called once for every record fetched, before it
// is loaded, with the view positioned on it; an error it answers (after
// posting its message) ends the load with that status, the record not
// loaded.
#ifndef QXGEN_WORK_LOAD_H
#define QXGEN_WORK_LOAD_H

#include <functional>

#include "host/status.h"
#include "template/instance.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

using RecordCheck = std::function<host::Status()>;

host::Status LoadFromView(WorkDb& db, const WorkTable& table, const tmpl::CompositeSlot& slot,
                          const RecordCheck& check = {});

}  // namespace qxgen::work

#endif  // QXGEN_WORK_LOAD_H
