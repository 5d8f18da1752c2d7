// The extension layer: a view that shows another view (its base) with
// fields of its own added (LayerKind::kExtension).
//
// The host gives the extension the base's place: clients open the
// extension under the base's public view ID and see the base's fields
// 1..N followed by the own fields. The own fields are kept in the
// extension's stored table (table 0 of its definition), one row per base
// record, keyed by the base's key-0 values placed one after another in the
// table's key field. The layer forwards every operation to an instance of
// the base, opened with the extension's instance on the same link, and
// adds the own row where an operation touches a record:
//
//   open          the template's open of the own table, then the base bound
//                 (loaded, opened with the caller's flags and open data, its
//                 field list, types and key 0 asked once)
//   init, read,   the base first; then the own row's key is the base's key
//   fetch         (CopyBaseKey) and the own row is read by it; a base
//                 record without its own row reads as the own fields'
//                 starting values, status 0 (its next update writes the row).
//                 A browse in the base's key 0 upwards takes the own rows
//                 from a walk of the own table beside it (a page of rows
//                 per statement), each only when it is the record's own row
//                 and nothing changed in the file since it was read (a
//                 change mark asked per record, host::tblChangeMark);
//                 any other record's own row is read by key
//   insert,       one nested transaction of the link around the base's
//   update,       write and the own row's; a failure of either rolls both
//   delete        back
//   browse,       the filter is compiled against base and own fields; the
//   filter ops    conditions on base fields go to the base as its filter
//                 (rendered in the base's names), the whole filter is tested
//                 on the joined record when it names an own field, so a
//                 fetch delivers exactly the matching records, in the base's
//                 order. Compile errors are reported as the template reports
//                 them (the host's filter report, one message).
//   filter count  the base's count, or, for a filter naming an own field,
//                 the joined records counted one by one (an exact count)
//   filter delete the matching records' keys found first, then in one
//                 transaction the base's filter delete (or, for a filter
//                 naming an own field, the base's delete of each record)
//                 and the own rows of the same keys
//   block get/put the list split into runs of base fields (one base block
//                 call each) and the own fields in their places
//   create        the own table created and filled with one row per base
//                 record in one transaction; a failure drops it again
//   subscribe     the subscriber is the extension's; one relay on the base
//                 passes it the base's notifications (not the base's
//                 closing) with the extension's instance as the source, and
//                 the own fields' changes come under their IDs
//   anything else forwarded to the base unchanged
//
// Own fields are addressed by the IDs their definition gives (ownFieldId);
// every other field number is the base's.
//
// The layer's files: extension_layer.cc (binding the base, field and
// record operations, open, close, create, the handler table),
// extension_browse.cc (browse, fetch, filter count and filter delete; its
// contract in extension_browse.h), extension_own.cc (the layer's state and
// the own row, with the key copy CopyBaseKey; extension_own.h). Both of
// those headers are private to the layer.
//
// Map: the definition; handler lookup; base access for the definition's
// tests.
#ifndef TEMPLATE_EXTENSION_LAYER_H
#define TEMPLATE_EXTENSION_LAYER_H

#include <cstdint>

#include "descriptor.h"
#include "host/status.h"
#include "instance.h"
#include "layer_defs.h"
#include "layer_ops.h"

namespace tmpl {

// The definition a view declares (ExtensionDef, kMaxExtensionFields) is in
// layer_defs.h.

// The handler of `op` for an extension build, or nullptr when `d` is not
// one or the template's own handler serves the operation (drop). Every op
// the layer does not answer itself gets the forwarder, so an extension
// never answers 103 for an operation its base knows.
OpHandler ExtensionHandler(const ViewDescriptor& d, int32_t op);

// identifyEntry of an extension build, ExtensionIdentify, is in layer_defs.h.

// The base instance bound to an open extension instance (rvh, view both 0
// when none is bound).
CompositeSlot ExtensionBase(const ViewInstance* v);

}  // namespace tmpl

#endif  // TEMPLATE_EXTENSION_LAYER_H
