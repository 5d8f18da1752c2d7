// QX0110, the row set header view: a row set's ID, description, active
// switch, maintenance stamp and sixteen custom colours, with the commands
// that work on the whole set (calculated PROCESSCMD and its arguments).
//
// The fields, their tables, key and presentations are the design library's
// (design/rowh_fields.h).
//
// The definition, the new-record defaults and the maintenance stamps are
// here; the commands of PROCESSCMD are in set_commands.h, the predefined
// sets written when the tables are created in after_create.h. The view is
// built on the header layer: its rows are QX0111 (composite 0), written,
// deleted and copied with the header.
#ifndef QXROWH_ROWH_VIEW_H
#define QXROWH_ROWH_VIEW_H

#include "qxrowh_fields.h"
#include "template/descriptor.h"

namespace qxrowh {

// The names the view's modules share are in qxrowh_fields.h.

// The view's definition (rowh_view.cc).
extern const tmpl::ViewDescriptor kView;

}  // namespace qxrowh

#endif  // QXROWH_ROWH_VIEW_H
