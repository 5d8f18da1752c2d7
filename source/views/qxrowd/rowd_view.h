// QX0111, the row set details view: one record per line of a row set,
// keyed by the set's ID and the line number. The view's fields, their
// numbers, tables, keys and presentations are the design library's
// (design/rowd_fields.h, named here in the view's namespace); this header
// adds the view's definition.
//
// The field checks, the record check, the calculated fields and the
// after-put effects are in row_checks.h (the selection criteria check in
// row_selcrit.h); the new-record defaults and segment fields in
// row_defaults.h, the edit masks and selection reset in row_masks.h, the
// colour palette in row_palette.h. Writing lines needs the header's rights
// (the designer's security list).
#ifndef QXROWD_ROWD_VIEW_H
#define QXROWD_ROWD_VIEW_H

#include "qxrowd_fields.h"
#include "template/descriptor.h"

namespace qxrowd {

// The names the view's modules share are in qxrowd_fields.h.

// The view's definition (rowd_view.cc).
extern const tmpl::ViewDescriptor kView;

}  // namespace qxrowd

#endif  // QXROWD_ROWD_VIEW_H
