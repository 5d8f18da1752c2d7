// The host's status mappings as the template calls them.
//
// Every status a view hands back passes through the host's mapping for its
// kind: a view status through the mapping for the current operation, a
// database status through the link's mapping, a filter status through the
// filter mapping. The template calls the mappings only through these
// forwarders so that one header names the host calls.
#ifndef TEMPLATE_HOSTMAP_H
#define TEMPLATE_HOSTMAP_H

#include <cstdint>

#include "host/status.h"
#include "host/statusmap.h"

namespace tmpl {

// The host's final mapping of an operation's status (op, status) -> status.
inline host::Status mapFinal(int32_t op, host::Status s) { return host::rvMapOpStatus(op, s); }

// rvMapViewErrorToExtended: a status a view call or callback answered,
// mapped for the current operation.
inline host::Status mapViewError(int32_t op, host::Status s) {
  return host::rvMapViewErrorToExtended(op, s);
}

// rvMapDatabaseErrorToExtended: a database status of `link` as a view
// status (121 end of table becomes 1021).
inline host::Status mapDatabaseError(uint16_t link, host::Status s) {
  return host::rvMapDatabaseErrorToExtended(link, s);
}

// rvMapFilterErrorToExtended: a filter status of filter operation `op`.
inline host::Status mapFilterError(int32_t op, host::Status s) {
  return host::rvMapFilterErrorToExtended(op, s);
}

}  // namespace tmpl

#endif  // TEMPLATE_HOSTMAP_H
