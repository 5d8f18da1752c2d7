// The rows of a section that the column layout writes: the page header
// (QXHEAD) and the column headings (QXHDR1..QXHDR5), one row each per run
// and section. The SQL lives here; the callers see column indexes (from
// work::Col and work::Letters) and values.
//
// Every function answers 0, or SQLite's code after the work database's
// message ("SQL error: %s\n" for a statement that cannot be prepared; the
// binder's or the step's message otherwise; work_db.h); an update that
// does not complete answers 1.
#ifndef QXGEN_WORK_LAYOUT_STORE_H
#define QXGEN_WORK_LAYOUT_STORE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/status.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// Sets the columns `columns` of table `t` to `values` (one each, in
// order) in the row of run `seqNo` and section `sectNo`; *changed (may be
// nullptr) tells whether there was a row to change. Nothing without a
// column.
host::Status SetSectionInts(WorkDb& db, const WorkTable& t, const unsigned char seqNo[10],
                            int32_t sectNo, const std::vector<size_t>& columns,
                            const std::vector<int32_t>& values, bool* changed);

// The same with texts, each bound at its own length.
host::Status SetSectionTexts(WorkDb& db, const WorkTable& t, const unsigned char seqNo[10],
                             int32_t sectNo, const std::vector<size_t>& columns,
                             const std::vector<std::string>& values);

// The row of run `seqNo` and section `sectNo` of table `t` into `out` (a
// buffer of `t`); *found false when there is none.
host::Status ReadSectionRow(WorkDb& db, const WorkTable& t, const unsigned char seqNo[10],
                            int32_t sectNo, RowBuffer* out, bool* found);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_LAYOUT_STORE_H
