// The after-create step of QX0120 (colh_create.h).
#include "colh_create.h"

#include "predefined_insert.h"
#include "predefined_sets.h"

namespace qxcolh {

host::Status ColhAfterCreate(tmpl::ViewInstance* v) {
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    const host::Status s = qxdesign::InsertPredefined(v, PredefinedSetFields(set));
    if (host::isError(s)) return s;
  }
  return host::VIEW_OK;
}

}  // namespace qxcolh
