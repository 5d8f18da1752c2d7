// Writing the predefined records of a design view when its tables are
// created.
//
// A predefined record is a list of field values written over the view's
// new-record defaults (field_value.h). InsertPredefined takes it through
// the same steps as a user's record: the record is initialised (defaults
// and the view's new-record hook), each value is put with the field's
// checks and the view's put hook (so, for example, the palette rule keeps
// colour indexes and components in step), the record is verified, and
// only then inserted. InsertPredefinedAsWritten writes the values straight
// into the record instead, for a view whose put hook would change fields
// the list leaves to the defaults.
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
// error is returned with its message posted: by the step that failed, or
// for a value its field does not take (PutValue's HOST_BAD_ARGUMENT) the
// message kMsgPredefinedValue (field_value.h). The caller's transaction
// decides what stays.
host::Status InsertPredefined(tmpl::ViewInstance* v, const std::vector<FieldValue>& fields);

// Writes `value` into its field of the record of `v` as it is, without
// the field's checks and without the view's put hook; a text is cut to
// the field and blank-padded. HOST_BAD_ARGUMENT (nothing written) as for
// PutValue, or when the value does not fit the field.
host::Status WriteValue(tmpl::ViewInstance* v, const FieldValue& value);

// As InsertPredefined, but every value goes in through WriteValue: no put
// hook runs, so the record holds the defaults and exactly these values.
host::Status InsertPredefinedAsWritten(tmpl::ViewInstance* v,
                                       const std::vector<FieldValue>& fields);

}  // namespace qxdesign

#endif  // DESIGN_PREDEFINED_INSERT_H
