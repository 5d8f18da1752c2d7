// The record check of QX0121: a column line belongs to a column set, and
// its selection criteria are criteria a run can use (cold_criteria.h).
#ifndef QXCOLD_COLD_VERIFY_H
#define QXCOLD_COLD_VERIFY_H

#include <cstdint>
#include <string>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// A column set ID that is blank posts message kMsgSetBlank (the line would
// belong to no set and be seen by none) and answers VIEW_CHECK_FAILED;
// criteria a run cannot use are refused as CheckRecordCriteria says; a
// formula column's formula that does not compile is refused in every check
// mode (ColdFormulaFault; FORMULA marked refused, VIEW_VERIFY_FAILED): the
// rule reads no other record, and a run verifies its lines in a check mode.
// Otherwise 0.
inline constexpr int32_t kMsgSetBlank = 5242;
host::Status ColdVerifyEtc(tmpl::ViewInstance* v);

// The refusal of `formula` as the formula of the record's column
// (design/formula_check.h ColumnFormulaFault), "" when it compiles or the
// column is no formula column (FUNCTION 9, CALCTYPE 4).
std::string ColdFormulaFault(tmpl::ViewInstance* v, const std::string& formula);

// The field check of the whole FORMULA put: a formula that does not
// compile is refused (ColdFormulaFault), then the columns it names are
// checked (cold_cycles.h CheckCalcReferences). A verification compiles the
// record's formula itself (ColdVerifyEtc), as its five pieces may be put
// one by one.
host::Status CheckFormula(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxcold

#endif  // QXCOLD_COLD_VERIFY_H
