// The process commands of QX0120 (operation 31, PROCESSCMD).
//
//   1  make room for a new column at PCOLID (column insert)
//   2  delete column PCOLID and close the gap
//   3  delete the empty columns (FUNCTION 0, every heading blank); the
//      other columns keep their codes (column_shift.h)
//   4  work out the calculation order into TOPOSORT
//   5  copy the column set to COPYTO
//   0 and any other value: restore the predefined column sets that are
//      missing, with their columns (colh_create.h); the client's record
//      is kept
//
// Insert and the deletes work on the stored set through the client's
// detail (composite 0): they are refused while the header or its lines
// hold unsaved changes (those would otherwise be saved, or lost, as a side
// effect). Without a detail, insert and delete are refused (message
// kMsgNoLines); deleting the empty columns answers 0 and does nothing.
// The lines are moved in the detail's line cache and written together with
// the header's maintenance stamp by one header update, so either every
// line moves with every reference to it (column_shift.h) or nothing
// changes. A refused or failed command leaves the stored set and the
// detail's lines as they were.
//
// The calculation order is worked out from the set as stored, read
// through the instance's own lookups (composite 1, a second instance of
// this view, and composite 2, its lines), as a report will compute it: a
// client needs no detail of its own, and lines it has not saved do not
// count. A set whose header is not stored is refused (kMsgOrderNotStored).
// When the order cannot be worked out TOPOSORT holds "CYCLE", the reason
// is posted and the command answers kCalcOrderRefused.
//
// The predefined sets are written when the table is created and restored
// by command 0; neither touches the client's record.
#ifndef QXCOLH_COLH_PROCESS_H
#define QXCOLH_COLH_PROCESS_H

#include <vector>

#include "design/column_line.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxcolh {

using qxdesign::cold::ColumnLine;

// Process commands.
inline constexpr int16_t kCmdInsertColumn = 1;
inline constexpr int16_t kCmdDeleteColumn = 2;
inline constexpr int16_t kCmdDeleteEmpty = 3;
inline constexpr int16_t kCmdCalcOrder = 4;
inline constexpr int16_t kCmdCopySet = 5;

// The answer of command 4 when the order cannot be worked out (a circle,
// or a reference it cannot follow).
inline constexpr host::Status kCalcOrderRefused = 1;

// Messages: %s the set: unsaved changes; %s the set: not stored yet; no
// column lines are attached.
inline constexpr int32_t kMsgUnsavedChanges = 4576;
inline constexpr int32_t kMsgSetNotStored = 4577;
inline constexpr int32_t kMsgNoLines = 4578;
// Copy: the target set exists; the target code is blank (no argument).
inline constexpr int32_t kMsgCopyExists = 4579;
inline constexpr int32_t kMsgCopyBlank = 4580;
// %s the set: the calculation order of a set not stored yet.
inline constexpr int32_t kMsgOrderNotStored = 4581;

// The view's process hook.
host::Status ColhProcessEtc(tmpl::ViewInstance* v);

// Every line of the current set as the attached detail shows it (none
// without a detail). The detail's status on failure.
host::Status ReadColumnLines(tmpl::ViewInstance* v, std::vector<ColumnLine>* lines);

}  // namespace qxcolh

#endif  // QXCOLH_COLH_PROCESS_H
