// The commands of QX0110 (calculated PROCESSCMD, run by Process): the
// circular-reference check of the set's calculations, renumbering the
// rows, and the copy of a whole set. They work on the stored rows of the
// header's set (table QXROWD); renumbering refuses a set whose rows hold
// unsaved changes, so what it rewrites is what the user sees.
//
//   1  calculation order: the range ends first (CheckRangeEnds), then
//      the cycle check (RowCalcOrder); a problem posts its message and
//      answers 1.
//   2  renumber from RENSTARTNO by RENINCRMNT (renumber.h): every row's new
//      ID and every reference in ONE transaction; a refusal or a failure
//      changes nothing. The detail is reloaded afterwards.
//   5  copy the set (header and rows) to COPYTO in one transaction.
//   0 and any other value: nothing, 0.
#ifndef QXROWH_SET_COMMANDS_H
#define QXROWH_SET_COMMANDS_H

#include <string>
#include <vector>

#include "design/row_refs.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxrowh {

using qxdesign::rowd::RowRefs;

inline constexpr uint16_t kTextSetExists = 2133;
inline constexpr uint16_t kTextSetBlank = 2134;
inline constexpr uint16_t kTextRowsUnsaved = 2135;

// The status of a refused command (its message posted).
inline constexpr host::Status kCommandRefused = 1;

// The process hook of QX0110.
host::Status rowhProcessEtc(tmpl::ViewInstance* v);

// The stored rows of set `setId` (12 characters, blank-padded) in line
// order, read on `link`. 0, or the table's failure (not reported).
host::Status rowhLoadSet(uint16_t link, const char* setId, std::vector<RowRefs>* rows);

}  // namespace qxrowh

#endif  // QXROWH_SET_COMMANDS_H
