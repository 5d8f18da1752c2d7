// Registration of the host's own views in a data directory's registry.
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
  const char* viewId;   // "GL0001"
  const char* module;   // "libgl0001.so", a file in the plug-in directory
};

// The host's views in registration order. GL0110, the account view clients
// open, is served by GL0001's module until the product's account extension
// registers itself for GL0110.
const std::vector<HostViewModule>& hostViewModules();

// Registers every view of hostViewModules() in the attached registry
// (rvRegistryAttach) of session `s`; registrations already present are
// replaced, except that a GL0110 registration naming a base view (the
// extension) is kept. Returns 0, or the first failing rvRegister status
// (HOST_BAD_ARGUMENT, HOST_IO_ERROR; a message is posted to `s`); views
// registered before the failure stay registered. `why` (may be nullptr)
// names the failing view.
Status registerHostViews(SessionId s, std::string* why = nullptr);

}  // namespace host

#endif  // HOST_VIEWS_REGISTER_HOST_VIEWS_H
