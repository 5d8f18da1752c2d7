// The after-create step of QX0190 (rept_create.h).
#include "rept_create.h"

#include <cstring>

#include "design/predefined_insert.h"
#include "predefined_specs.h"
#include "qxrept_fields.h"
#include "rept_hooks.h"
#include "template/init_verify.h"

namespace qxrept {

host::Status ReptAfterCreate(tmpl::ViewInstance* v) {
  host::Status s = tmpl::InitBody(v);
  if (host::isError(s)) return s;
  int16_t pageSize = 0;
  std::memcpy(&pageSize, tmpl::FieldData(v, kPageSize, v->images), sizeof pageSize);
  // The predefined specifications name the predefined row sets, column sets
  // and data definition, whose tables the company may not have yet (tables
  // are created in any order), and the company's currency: they are written
  // as they are, without the field checks that look those up, and without
  // the put hook, whose margin reset on SWMARGINS would replace the left
  // and right margins the balance sheets keep from the defaults.
  int16_t unit = kUnitInches;
  s = OptionsUnit(v, &unit);
  if (host::isError(s)) return s;
  const int32_t validating = v->noValidation;
  v->noValidation = true;
  for (const PredefinedSpec& spec : PredefinedSpecs()) {
    s = qxdesign::InsertPredefinedAsWritten(
        v, PredefinedSpecFields(spec, pageSize, unit == kUnitInches));
    if (host::isError(s)) break;
  }
  v->noValidation = validating;
  return host::isError(s) ? s : host::VIEW_OK;
}

}  // namespace qxrept
