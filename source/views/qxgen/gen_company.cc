// One company of a generation run (gen_steps.h).
#include "gen_steps.h"

namespace qxgen {

host::Status GenerateCompany(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                             const RunCompany&) {
  return host::VIEW_OK;
}

host::Status SuppressZerosAndBreakPages(tmpl::ViewInstance*, work::WorkDb&,
                                        const work::WorkCatalogue&) {
  return host::VIEW_OK;
}

}  // namespace qxgen
