// The presentation of a field for the current record (field_info.h).
#include "field_info.h"

namespace tmpl {

const EditRecord* FieldPresentation(ViewInstance* v, int32_t n) {
  const ViewDescriptor& d = *v->desc;
  if (d.hooks.presentationEtc != nullptr) return d.hooks.presentationEtc(v, n);
  return d.attrs[n].presentation;
}

}  // namespace tmpl
