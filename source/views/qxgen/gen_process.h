// Process (operation 31) of QX0900: the command in PROCESSCMD.
//
//   0  generate: inside the long-operation bracket and under a progress
//      meter titled "Generating Report <REPTDEFID> ...", the request is
//      verified; a cancel seen as the meter opens answers 1234 after
//      "Print run cancelled by user." (severity 1). This build has no
//      generation run yet: a verified request is refused with
//      kMsgNoGeneration and VIEW_NOT_SUPPORTED, never answered with
//      success.
//   1  DeleteReportRun: removes the output of run SEQNO.
//   5, 6  nothing: 0, no meter, no bracket.
// Any other value (a put without checks can store one) is refused with
// kMsgBadCommand and VIEW_CHECK_FAILED. Commands 0 and 1 run inside the
// host's long-operation bracket (host/longop.h) under "QX0900"; the meter
// and the bracket are closed on every path.
#ifndef QXGEN_GEN_PROCESS_H
#define QXGEN_GEN_PROCESS_H

#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

inline constexpr char kMsgCancelled[] = "Print run cancelled by user.";
inline constexpr char kMsgBadCommand[] =
    "Invalid input. Process command %d is not one of 0 (generate), 1 (delete a run), 5 or 6.";
inline constexpr char kMsgNoGeneration[] =
    "The request is valid, but report generation is not available in this release of QX0900: "
    "no report was generated.";

host::Status GenProcessEtc(tmpl::ViewInstance* v);

// Deletes the output of run SEQNO: filter-deletes "SEQNO = <digits>" in
// QX0400, QX0401, QX0405, QX0411 to QX0415 and QX0410, in that order,
// opening each slot when it is not open (so a fresh instance can delete a
// run), stopping at the first error (traced). QX0420 keeps its rows.
// Clears the columns-positioned flag.
host::Status DeleteReportRun(tmpl::ViewInstance* v);

}  // namespace qxgen

#endif  // QXGEN_GEN_PROCESS_H
