// Runtime-internal view of the registry: the entry points of a view the
// host registered in process. The public calls are in host/runtime.h.
#ifndef HOST_RUNTIME_REGISTRY_H
#define HOST_RUNTIME_REGISTRY_H

#include <cstdint>

#include "host/roto.h"

namespace host {

// Fills the entry points of the static view `viewId`; false when there is
// none.
bool staticViewEntries(uint32_t viewId, EntryPoint* identifyEntry, EntryPoint* rotoEntry);

}  // namespace host

#endif  // HOST_RUNTIME_REGISTRY_H
