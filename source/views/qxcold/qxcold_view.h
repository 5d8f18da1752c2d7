// QX0121, column details: the view's definition data.
//
// One line per column of a column set. The fields, their tables, key and
// presentations are the design library's (design/cold_fields.h).
// Composites: 0 the header QX0120, 1 the account segments GL0022 and 2
// the fiscal sets GL0031 (lookups, opened on demand). The view's decisions are listed in README.md
// beside this file.
#ifndef QXCOLD_QXCOLD_VIEW_H
#define QXCOLD_QXCOLD_VIEW_H

#include "qxcold_fields.h"
#include "template/descriptor.h"

namespace qxcold {

// The names the view's modules share are in qxcold_fields.h.

extern const tmpl::ViewDescriptor kView;

}  // namespace qxcold

#endif  // QXCOLD_QXCOLD_VIEW_H
