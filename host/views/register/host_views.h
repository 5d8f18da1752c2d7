// Registration of the host's own views in a data directory's registry: the
// host's view list (host.views beside the plug-ins) through the one
// registration loop of host/view_list.h.
#ifndef HOST_VIEWS_REGISTER_HOST_VIEWS_H
#define HOST_VIEWS_REGISTER_HOST_VIEWS_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/session.h"
#include "host/status.h"

namespace host {

// One host view and the module file that serves it.
struct HostViewModule {
  const char* viewId;  // "GL0001"
  const char* module;  // "libgl0001.so", a file in the plug-in directory
};

// The host's views in registration order, read once from host.views in the
// plug-in directory (empty when it cannot be read). GL0110, the account
// view clients open, is served by GL0001's module until a product's
// account extension registers itself for GL0110.
const std::vector<HostViewModule>& hostViewModules();

// Registers the host's view list in the attached registry (rvRegistryAttach)
// of session `s`: registrations already present are replaced, except that a
// registration naming a base view (an extension that took the view over) is
// kept. Returns 0, or the first failing status (HOST_IO_ERROR when the
// list cannot be read; rvRegister's statuses, with a message posted to
// `s`); views registered before the failure stay registered. `why` (may be
// nullptr) names the failing view or file.
Status registerHostViews(SessionId s, std::string* why = nullptr);

}  // namespace host

#endif  // HOST_VIEWS_REGISTER_HOST_VIEWS_H
