// The after-create step of QX0190 (rept_create.h).
#include "rept_create.h"

#include <cstring>

#include "predefined_specs.h"
#include "qxcolh/predefined_insert.h"
#include "qxrept_view.h"
#include "template/init_verify.h"

namespace qxrept {

host::Status ReptAfterCreate(tmpl::ViewInstance* v) {
  host::Status s = tmpl::InitBody(v);
  if (host::isError(s)) return s;
  int16_t pageSize = 0;
  std::memcpy(&pageSize, tmpl::FieldData(v, kPageSize, v->images), sizeof pageSize);
  for (const PredefinedSpec& spec : PredefinedSpecs()) {
    s = qxdesign::InsertPredefined(v, PredefinedSpecFields(spec, pageSize, true));
    if (host::isError(s)) return s;
  }
  return host::VIEW_OK;
}

}  // namespace qxrept
