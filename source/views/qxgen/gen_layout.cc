// Column positions and the cube (gen_steps.h).
#include <string>

#include "gen_state.h"
#include "gen_steps.h"

namespace qxgen {

host::Status PositionColumns(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                             int32_t) {
  return host::VIEW_OK;
}

host::Status GenerateCube(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                          CompanyRun&) {
  return host::VIEW_OK;
}

}  // namespace qxgen
