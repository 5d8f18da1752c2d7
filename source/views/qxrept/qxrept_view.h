// QX0190, report specifications: the view's definition data.
//
// One record over two stored tables sharing key 0 REPTDEFID, QXREPT (the
// specification) and QXREPT2 (the formatting of the page-header lines and
// which pages the column-heading lines print on). The fields, their
// tables, key and presentations are the design library's
// (design/rept_fields.h).
// All composites are lookups; slots 3, 4 and 9 are on the system database.
#ifndef QXREPT_QXREPT_VIEW_H
#define QXREPT_QXREPT_VIEW_H

#include "qxrept_fields.h"
#include "template/descriptor.h"

namespace qxrept {

// The names the view's modules share are in qxrept_fields.h.

extern const tmpl::ViewDescriptor kView;

}  // namespace qxrept

#endif  // QXREPT_QXREPT_VIEW_H
