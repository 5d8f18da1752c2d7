// QX0130, data definitions (deliverable QXDATA): which accounts, account
// groups, segments and companies a report covers. The fields, their
// tables, key and presentations are the design library's
// (design/data_fields.h).
//
// Composites, both opened on demand on the company link: 0 GL0022 (the
// account segments), 1 QX0010 (company group headers). The view answers 0
// composites, answers Dirty itself and stamps on update.
#ifndef QXDATA_DATA_VIEW_H
#define QXDATA_DATA_VIEW_H

#include "qxdata_fields.h"
#include "template/descriptor.h"

namespace qxdata {

// The names the view's modules share are in qxdata_fields.h.

extern const tmpl::ViewDescriptor kView;

}  // namespace qxdata

#endif  // QXDATA_DATA_VIEW_H
