// The after-create step of QX0190: the predefined report specifications.
#ifndef QXREPT_REPT_CREATE_H
#define QXREPT_REPT_CREATE_H

#include "host/status.h"
#include "template/instance.h"

namespace qxrept {

// Inserts every predefined report specification (predefined_specs.h)
// through instance `v`, both of its tables, in the table creation's
// transaction. The paper size is the one a new record starts with; the
// measuring unit is the options'. The records are written into the record
// without the field checks, which look up other views and the company's
// currency, and without the put hook: a field the list does not name keeps
// its new-record default. The first failure is returned, and the creation
// is then rolled back as a whole.
host::Status ReptAfterCreate(tmpl::ViewInstance* v);

}  // namespace qxrept

#endif  // QXREPT_REPT_CREATE_H
