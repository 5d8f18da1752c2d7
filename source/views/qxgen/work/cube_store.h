// The report cube of a run in the work table QXCUBE, and the report lines
// of QXLINE it is built from. The SQL lives here; the callers see row
// buffers (read and filled by work::Col indexes).
//
// Every function answers 0, or SQLite's code after the work database's
// message ("SQL SELECT error: %s  " when the lines cannot be selected,
// "SQL error: %s\n" when the insert cannot be prepared; the binder's or
// the step's message otherwise; work_db.h).
#ifndef QXGEN_WORK_CUBE_STORE_H
#define QXGEN_WORK_CUBE_STORE_H

#include <cstdint>
#include <functional>
#include <string>

#include "host/status.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// Every account and calculated-row line (RECTYPE 0 or 1) of run `seqNo`,
// section `sectNo` and company `orgId` (blank-padded to 6) in ROWSEQ,
// SORTBY, ACCTID order, read whole into one buffer of `line` (QXLINE's
// catalogue entry) and handed to `each`, which stops the walk with an
// error; a warning goes on and is answered at the end.
host::Status ForEachCubeLine(WorkDb& db, const WorkTable& line, const unsigned char seqNo[10],
                             int32_t sectNo, const std::string& orgId,
                             const std::function<host::Status(const RowBuffer&)>& each);

// Inserts rows of QXCUBE (`cube`, its catalogue entry) from row buffers of
// it, every column bound; the insert is prepared once and kept while the
// writer lives.
class CubeWriter {
 public:
  CubeWriter(WorkDb& db, const WorkTable& cube) : db_(db), cube_(cube) {}
  host::Status Prepare();
  // Binds every column of `row` (a buffer of the cube table) to the
  // insert; Prepare must have succeeded.
  host::Status Bind(const RowBuffer& row);
  // Runs the insert bound last and readies it for the next row: 1 when it
  // does not complete (its message posted).
  host::Status Step();

 private:
  WorkDb& db_;
  const WorkTable& cube_;
  Statement insert_;
};

}  // namespace qxgen::work

#endif  // QXGEN_WORK_CUBE_STORE_H
