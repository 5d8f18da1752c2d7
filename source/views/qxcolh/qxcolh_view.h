// QX0120, column set headers: the view's definition data.
//
// The fields, their tables, key and presentations are the design library's
// (design/colh_fields.h). Composites: 0 the column lines
// QX0121 (detail), 1 a second QX0120 and 2 a second QX0121 (lookups).
#ifndef QXCOLH_QXCOLH_VIEW_H
#define QXCOLH_QXCOLH_VIEW_H

#include "qxcolh_fields.h"
#include "template/descriptor.h"

namespace qxcolh {

// The names the view's modules share are in qxcolh_fields.h.

extern const tmpl::ViewDescriptor kView;

}  // namespace qxcolh

#endif  // QXCOLH_QXCOLH_VIEW_H
