// The status mappings: how a status from one layer is handed to the next.
//
// The plug-ins call these after every host call whose answer they pass on
// (the view calls of host/runtime.h, the table layer, the filter engine).
// The whole table of what changes is here:
//
//   call                            in                       out
//   rvMapOpStatus                   any                      unchanged
//   rvMapViewErrorToExtended        any                      unchanged
//   rvMapDatabaseErrorToExtended    121 end of table         1021 end of browse
//                                   1024                     1000 (a database layer
//                                                            never reports "verification
//                                                            failed"; see below)
//                                   any other                unchanged (119, 122, 124,
//                                                            127 stay distinct)
//   rvMapFilterErrorToExtended      any                      unchanged (32764 stays
//                                                            "already reported")
//   rvMapFilterErrorToDatabase      32764 already reported   32766 already reported
//                                   any other                unchanged
//
// Why 1024 is rewritten: 1024 means to a view's caller that the record
// failed its checks; a database answer must never be read as that, so a
// database status that happens to carry the number becomes the view's
// generic refusal 1000.
#ifndef HOST_STATUSMAP_H
#define HOST_STATUSMAP_H

#include <cstdint>

#include "host/status.h"

namespace host {

// The final mapping of a view operation's status (`op` is the ViewOp the
// status answers). Pure; never fails.
Status rvMapOpStatus(int32_t op, Status status);

// Maps the status of a call to another view, or of a view's own hook, for
// operation `op`. Pure; never fails.
Status rvMapViewErrorToExtended(int32_t op, Status status);

// Maps a database status of link `link` to the status a view operation
// returns. Pure; never fails; never returns 1024.
Status rvMapDatabaseErrorToExtended(uint16_t link, Status status);

// Maps a filter status of filter operation `filterOp` (128..144) to the
// status a view operation returns. Pure; never fails.
Status rvMapFilterErrorToExtended(int32_t filterOp, Status status);

// Maps a filter status to a database status, for the table layer. Pure;
// never fails.
Status rvMapFilterErrorToDatabase(int32_t filterOp, Status status);

}  // namespace host

#endif  // HOST_STATUSMAP_H
