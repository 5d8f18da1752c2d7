// Account rows: the amounts of the ledger columns (gen_steps.h).
#include "gen_steps.h"

namespace qxgen {

host::Status ProcessAccountRow(tmpl::ViewInstance*, work::WorkDb&, CompanyRun&, int32_t) {
  return host::VIEW_OK;
}

}  // namespace qxgen
