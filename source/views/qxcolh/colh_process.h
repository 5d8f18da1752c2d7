// The process commands of QX0120 (operation 31, PROCESSCMD).
//
//   1  make room for a new column at PCOLID (column insert)
//   2  delete column PCOLID and close the gap
//   3  delete the empty columns (FUNCTION 0, every heading blank) and
//      close the gaps
//   4  work out the calculation order into TOPOSORT
//   5  copy the column set to COPYTO
//   0 and any other value: restore the predefined column sets that are
//      missing, with their columns (colh_create.h); the client's record
//      is kept
//
// Insert and the deletes work on the stored set: they are refused while the
// header or its lines hold unsaved changes (those would otherwise be
// saved, or lost, as a side effect). The lines are moved in the detail's
// line cache and written together with the header's maintenance stamp by
// one header update, so either every line moves with every reference to it
// (column_shift.h) or nothing changes. A refused or failed command leaves
// the stored set and the detail's lines as they were.
//
// The calculation order is worked out from the lines as the client sees
// them (its unsaved lines included). When it cannot be worked out TOPOSORT
// holds "CYCLE", the reason is posted and the command answers
// kCalcOrderRefused.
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

// The view's process hook.
host::Status ColhProcessEtc(tmpl::ViewInstance* v);

// Every line of the current set as the attached detail shows it. The
// detail's status on failure.
host::Status ReadColumnLines(tmpl::ViewInstance* v, std::vector<ColumnLine>* lines);

}  // namespace qxcolh

#endif  // QXCOLH_COLH_PROCESS_H
