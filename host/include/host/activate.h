// The data activation driver: the host call that activates or deactivates
// a product in one company through the product's activation module (the
// module contract is host/activation.h).
//
// activateProduct loads the module of the activation view through the
// registry with the loader's checks (host/runtime.h, rvLoad: registration,
// file, entry points, identity), resolves the six activate* entry points
// and calls them in order:
//   1. activateValidateParams, activateCheckPrerequisites,
//      activateCheckCompatibility: each must answer 0;
//   2. activateSetup(handle, block, 0, 0): 0, or 1 when the module could
//      not open its view;
//   3. for a deactivation: OPERATION (view field 1, 16-bit) is put to 2
//      through the view the module left in block.instance;
//   4. activateInvoke(handle, block, 0, 0): 0, or 1 when the activation
//      failed (the module's messages say why);
//   5. activateCleanup(handle, block), always once setup succeeded.
// The handle gives the module the signed-on session and the company link
// (activationSession, activationLink). The block's progress callback moves
// a host meter (host/meter.h: drawn on stderr when it is a terminal),
// titled "Data activation of ORGID" or "Data deactivation of ORGID", from
// step / block.steps; a run that succeeds ends at 100 %. The meter is
// closed and the module released on every path.
#ifndef HOST_ACTIVATE_H
#define HOST_ACTIVATE_H

#include <cstdint>

#include "host/activation.h"
#include "host/link.h"
#include "host/session.h"
#include "host/status.h"

namespace host {

// The status of a run in which an activation entry point answered failure
// (numbered in the runtime's range of host/status.h).
inline constexpr Status HOST_ACTIVATION_FAILED = 2108;

// The names of the six entry points, in the order they are called.
inline constexpr const char* kActivationEntryNames[6] = {"activateValidateParams",
                                                         "activateCheckPrerequisites",
                                                         "activateCheckCompatibility",
                                                         "activateSetup",
                                                         "activateInvoke",
                                                         "activateCleanup"};

// Activates (kind kActivate) or deactivates (kDeactivate) the product whose
// activation view is `viewId` in the company open on `link`, for the
// signed-on session `s` (the view's own rules decide who may; the driver
// checks no rights). Every failure posts one severity-3 message to `s`
// naming the view and what failed; the module's own messages stay on the
// stack before it.
// Returns:
//   0                      every entry point answered success
//   VIEW_WARNING (10)      done, but activateCleanup answered failure (a
//                          severity-2 message says so)
//   HOST_BAD_HANDLE        unknown session, or `link` is not a link of `s`
//   the statuses of rvLoad (the view is not registered, the module file is
//                          missing, does not load, lacks identifyEntry or
//                          rotoEntry, does not identify itself)
//   HOST_MODULE_ENTRY      the module lacks one of the six entry points
//                          (the message names it) or is served in process
//   HOST_ACTIVATION_FAILED an entry point answered failure: a refusal of
//                          steps 1, setup's 1 (the view could not be
//                          opened), invoke's 1 (the activation failed)
//   HOST_PLUGIN_FAULT      a deactivation found no view in block.instance
//   the put's status       a deactivation's OPERATION put was refused
// Nothing stays loaded or open afterwards.
Status activateProduct(SessionId s, LinkId link, uint32_t viewId, ActivationKind kind);

}  // namespace host

#endif  // HOST_ACTIVATE_H
