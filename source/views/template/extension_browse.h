// The extension layer's browse: browse and filter selection, fetch, filter
// count and filter delete of an extension (extension_layer.h), over the
// base's browse with the own rows joined.
//
// The filter is compiled against base and own fields; the conditions on
// base fields go to the base as its filter (rendered in the base's names),
// and the whole filter is tested on the joined record when it names an own
// field, so a fetch delivers exactly the matching records, in the base's
// order. Compile errors are reported as the template reports them (the
// host's filter report, one message).
//
// A browse in the base's key 0 upwards takes the own rows from a walk of
// the own table beside it (ReadOwnRowInOrder: a page of rows per
// statement); any other record's own row is read by key. A filter
// selection in key-0 order whose own-field conditions the own fields'
// starting values fail is narrowed to the range of keys of the own rows
// that satisfy them (taken at the first fetch, widened when the base ends
// and an own row has come to satisfy them beyond it).
//
// Filter count: the base's count, or, for a filter naming an own field,
// the joined records counted one by one (an exact count). Filter delete:
// the matching records' keys found first, then in one transaction the
// base's filter delete (or, for a filter naming an own field, the base's
// delete of each record) and the own rows of the same keys.
//
// Private to the extension layer, as extension_own.h is.
//
// Map: the browse issued on the base; the handlers of the browse operations.
#ifndef TEMPLATE_EXTENSION_BROWSE_H
#define TEMPLATE_EXTENSION_BROWSE_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl::ext {

// Issues the browse of the state on the base again (a put into a key field
// of the base moved it): a plain browse, or a filter selection in the
// order and with the flags it was asked with; a ranged one with the
// range's conditions added.
host::Status BaseBrowse(ViewInstance* v);

// Ops 18 (browse) and -10052 (filter select).
host::Status ExtBrowse(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status ExtFilterSelect(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t);
// Ops 19, 33 and -10051: the next record that matches the whole filter;
// refused before any browse (view_browse.h RefuseFetchWithoutBrowse).
host::Status ExtFetch(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t);
// Op -10053.
host::Status ExtFilterCount(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t);
// Op -10050.
host::Status ExtFilterDelete(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t);

}  // namespace tmpl::ext

#endif  // TEMPLATE_EXTENSION_BROWSE_H
