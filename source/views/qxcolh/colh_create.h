// The after-create step of QX0120: the predefined column sets.
#ifndef QXCOLH_COLH_CREATE_H
#define QXCOLH_COLH_CREATE_H

#include "host/status.h"
#include "template/instance.h"

namespace qxcolh {

// Inserts every predefined column set header (predefined_sets.h) through
// instance `v`, in the table creation's transaction. The first failure
// (a set that exists already included) is returned, and the creation is
// then rolled back as a whole: a company never gets half the sets.
host::Status ColhAfterCreate(tmpl::ViewInstance* v);

}  // namespace qxcolh

#endif  // QXCOLH_COLH_CREATE_H
