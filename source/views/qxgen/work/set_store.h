// The row set and column set lines of a run in the work tables QXROWD and
// QXCOLD: what the company step reads of them. The SQL lives here; the
// callers see rows and codes.
//
// Every function answers 0, or SQLite's code after the work database's
// message ("SQL SELECT error: %s\n" for a failed prepare, the binder's or
// the step's message otherwise; work_db.h).
#ifndef QXGEN_WORK_SET_STORE_H
#define QXGEN_WORK_SET_STORE_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// Every row of QXROWD (table `rowd`) in SEQNO order, appended to `out`.
host::Status ReadRowSet(WorkDb& db, const WorkTable& rowd, std::vector<RowBuffer>* out);

// Calls `each` with the COLID (3 bytes as stored) of every line of column
// set `colSetId` (blank-padded to 12) in QXCOLD, in COLID order, until it
// answers non-zero, which is then answered.
host::Status ForEachColumnId(WorkDb& db, const std::string& colSetId,
                             const std::function<host::Status(std::string_view code)>& each);

// Whether QXCOLD holds a line of column set `colSetId` (blank-padded to 12).
host::Status ColumnSetHasLines(WorkDb& db, const std::string& colSetId, bool* loaded);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_SET_STORE_H
