// The run room's face: Process (operation 31) of QX0900, the command in
// PROCESSCMD. Inside the room: process.cc (this header's functions),
// run.cc (the run as a table of steps), definitions.cc (the definition
// records, the row and column sets), company.cc (one company as a table),
// sections.cc (one section as a table), walk.h/.cc (the walk of a table
// of steps), run_steps.h (what they declare to each other).
//
// Process: the command in PROCESSCMD.
//
//   0  generate: inside the long-operation bracket and under a progress
//      meter titled "Generating Report <REPTDEFID> ...", the request is
//      verified; a cancel seen as the meter opens answers 1234 after
//      "Print run cancelled by user." (severity 1). A verified request
//      runs GenerateReportRun (run_steps.h).
//   1  DeleteReportRun: removes the output of run SEQNO.
//   5, 6  nothing: 0, no meter, no bracket.
// Any other value (a put without checks can store one) is refused with
// kMsgBadCommand and VIEW_CHECK_FAILED. Commands 0 and 1 run inside the
// host's long-operation bracket (host/longop.h) under "QX0900"; the meter
// and the bracket are closed on every path.
#ifndef QXGEN_RUN_RUN_H
#define QXGEN_RUN_RUN_H

#include "gen_view.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

host::Status GenProcessEtc(tmpl::ViewInstance* v);

// Deletes the output of run SEQNO: filter-deletes "SEQNO = <digits>" in
// QX0400, QX0401, QX0405, QX0411 to QX0415 and QX0410, in that order, and
// the run's record (host/runs.h), all in one transaction of the instance:
// the run goes whole or stays whole. Each slot is opened first when it is
// not open (so a fresh instance can delete a run). The begin waits for
// another program's write lock up to the host's busy timeout; the first
// error (traced) rolls everything back and is answered (DB_LOCKED when
// the lock stayed taken). QX0420 keeps its rows. Clears the
// columns-positioned flag.
host::Status DeleteReportRun(tmpl::ViewInstance* v);

}  // namespace qxgen

#endif  // QXGEN_RUN_RUN_H
