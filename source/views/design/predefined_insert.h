// Writing the predefined records of a design view when its tables are
// created.
//
// A predefined record is a list of field values written over the view's
// new-record defaults (field_value.h). It goes through the same steps as a
// user's record: the record is initialised (defaults and the view's
// new-record hook), each value is put with the field's checks and the
// view's put hook (so, for example, the palette rule keeps colour indexes
// and components in step), the record is verified, and only then inserted.
// The insert is a table call inside the caller's transaction (the table
// creation's), without the rights test of a user's insert: creating the
// tables is an administrator's step, and its data must not depend on the
// creating user's design rights.
#ifndef DESIGN_PREDEFINED_INSERT_H
#define DESIGN_PREDEFINED_INSERT_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "design/field_value.h"
#include "host/status.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxdesign {

// The view field of `d` whose name is `name` (compared blank-padded to ten
// characters), 0 when the view has none.
int32_t FieldByName(const tmpl::ViewDescriptor& d, std::string_view name);

// Puts `value` into its field of instance `v` with the field's checks:
// text as given (cut to the field), integers in the field's width,
// decimals as units of their last decimal place. HOST_BAD_ARGUMENT when
// the view has no such field or the value's kind does not match the
// field's type (nothing written); otherwise the put's status.
host::Status PutValue(tmpl::ViewInstance* v, const FieldValue& value);

// Initialises the record of `v`, puts every value of `fields` in order,
// verifies the record and inserts it into the view's tables. The first
// error is returned (its message posted by the step that failed); the
// caller's transaction decides what stays.
host::Status InsertPredefined(tmpl::ViewInstance* v, const std::vector<FieldValue>& fields);

}  // namespace qxdesign

#endif  // DESIGN_PREDEFINED_INSERT_H
