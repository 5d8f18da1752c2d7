// Selection criteria of a ledger column (amounts/criteria.h).
#include "amounts/criteria.h"

#include "design/column_criteria.h"
#include "gen_trace.h"
#include "template/viewcalls.h"

namespace qxgen {

namespace {

// Puts a column's selection criteria into force on the fiscal-set view before its amounts are
// read, or switches them off.
constexpr int32_t kFsSelCrit = qxdesign::cold::kFiscalCriteriaSwitch;
constexpr int32_t kFsSelPct = qxdesign::cold::kFiscalCriteriaPercent;

}  // namespace

host::Status BeginColumnCriteria(const tmpl::CompositeSlot& sets, int32_t function,
                                 const std::string& selCrit, bool* inForce) {
  *inForce = qxdesign::cold::ColumnHasCriteria(function, selCrit);
  const int16_t on = *inForce ? 1 : 0, whole = 100;
  host::RunningStatus s;
  // The switch is put for every column first, so a column without criteria returns here and no
  // earlier column's SELCRIT stays in force.
  if (!s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedPut(sets, kFsSelCrit, &on, 2, true))) ||
      !*inForce ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(sets, selCrit.c_str(), true))))
    return s;
  return s.Merge(GEN_TRACED("qxgen4", tmpl::viewExtendedPut(sets, kFsSelPct, &whole, 2, true)));
}

}  // namespace qxgen
