// Page headers and column headings (gen_steps.h).
#include <string>

#include "gen_state.h"
#include "gen_steps.h"

namespace qxgen {

host::Status GenerateHeaders(tmpl::ViewInstance*, work::WorkDb&, CompanyRun&) {
  return host::VIEW_OK;
}

}  // namespace qxgen
