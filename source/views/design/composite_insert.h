// Writing predefined records into a view that an instance holds as a
// composite, through the runtime.
//
// The records go through the composite view's own steps, as a client's
// records do: the record is initialised (its new-record defaults), each
// value is put into its field with the field's checks, the
// record is verified and then inserted. Fields are named by their names in
// the composite view, which says itself which number, type and size each
// has, so the writer holds no copy of another view's layout.
#ifndef DESIGN_COMPOSITE_INSERT_H
#define DESIGN_COMPOSITE_INSERT_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "design/field_value.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxdesign {

// A field of the composite view: number, type code and size.
struct CompositeField {
  int32_t number = 0;
  uint16_t type = 0;
  uint16_t size = 0;
};
using CompositeFields = std::map<std::string, CompositeField>;

// Finds every field of `names` in the open composite `c` (asking its field
// names from field 1 on) into *out. Returns 0, or the composite's status
// when a name is not found before its last field (its message posted).
host::Status FindCompositeFields(const tmpl::CompositeSlot& c, const std::set<std::string>& names,
                                 CompositeFields* out);

// Initialises the record of `c`, an open instance of view `viewId` on
// session `s`, puts every value of `values` (fields found in `fields`;
// each value's bytes as FieldValueBytes makes them: a text cut to its
// field, an integer in its width, a decimal packed), verifies and inserts
// it, as activation writes a predefined record. The first error is
// returned with its message posted: HOST_BAD_ARGUMENT with the message
// kMsgPredefinedValue for a value whose field is not in `fields` or does
// not take it (nothing put), else the composite's status with the message
// it posted. The caller's transaction decides what stays.
host::Status InsertThroughComposite(const tmpl::CompositeSlot& c, host::SessionId s,
                                    const char* viewId, const CompositeFields& fields,
                                    const std::vector<FieldValue>& values);

}  // namespace qxdesign

#endif  // DESIGN_COMPOSITE_INSERT_H
