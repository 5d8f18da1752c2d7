// The row kinds the checks of QX0111 look at, and the instance's check
// mode: the word a client sets through pseudo-field 999999997. With 1 or
// 10 the reference checks (calculation rows, base row, column set,
// selection criteria, what a row names among its set) pass at once; with
// 10 a blank row ID passes too (renumbering sets 10 while it rewrites
// references). Shared by the field checks (row_checks.h) and the set's
// name checks (row_names.h), which use each other's hooks, with the
// trimming of the texts both compare.
#ifndef QXROWD_ROW_MODE_H
#define QXROWD_ROW_MODE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "design/row_refs.h"
#include "template/instance.h"

namespace qxrowd {

// Row types that the checks look at.
inline constexpr int16_t kTypeFiscalRow = 0;
inline constexpr int16_t kTypeCalcRow = 1;
inline constexpr int16_t kTypeBaseRow = 6;

// Check modes (pseudo-field 999999997).
inline constexpr uint16_t kCheckModeReferences = 1;
inline constexpr uint16_t kCheckModeAll = 10;

// True when the instance's check mode lets the reference checks pass.
inline bool rowdReferencesPass(const tmpl::ViewInstance* v) {
  return v->pseudo997 == kCheckModeReferences || v->pseudo997 == kCheckModeAll;
}

// The `n` bytes at `p` as text without trailing blanks and NULs, as the
// checks compare row IDs, formulas and selection criteria.
inline std::string rowdTrim(const void* p, size_t n) {
  return qxdesign::rowd::TrimId(std::string(static_cast<const char*>(p), n));
}

}  // namespace qxrowd

#endif  // QXROWD_ROW_MODE_H
