// Data activation: the contract between the host's activation driver and a
// product's activation module (a view plug-in that exports the six
// activate* entry points below).
//
// The driver loads the module through the registry, resolves the six entry
// points and calls them in this order: activateValidateParams,
// activateCheckPrerequisites, activateCheckCompatibility, activateSetup,
// activateInvoke, activateCleanup (cleanup whenever setup succeeded).
#pragma once

#include <cstdint>

#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"

namespace host {

// Progress callback of an activation: (context, step number, 0).
using ActivationProgress = void (*)(void* context, int32_t step, int32_t reserved);

// The module's open activation view, as it leaves it in the block: the
// driver puts OPERATION (field 1, 16-bit) through it before activateInvoke
// when it deactivates.
struct ActivationInstance {
  RvHandle rvh = 0;
  ViewHandle view = 0;
};

// The block the driver hands to the module. Every field is pointer-sized
// (64-bit layout); the module writes flag, steps, instance and reserved.
struct ActivationBlock {
  ActivationProgress progress = nullptr;   // set by the driver, may be null
  void* context = nullptr;                 // set by the driver
  intptr_t flag = 0;                       // module: 1
  intptr_t steps = 0;                      // module: number of progress steps
  ActivationInstance* instance = nullptr;  // module: its open view, until cleanup
  unsigned char reserved[16] = {};         // module: zeros
};

// Opaque to the module; the signed-on session is read from it.
struct ActivationHandle;

// The signed-on session the activation runs under (0 for a null handle).
SessionId activationSession(const ActivationHandle* handle);

// The link of the company being activated, which the driver holds open for
// the whole run (0 for a null handle). The module opens its view on it.
LinkId activationLink(const ActivationHandle* handle);

// What a deactivation asks of the module: the driver puts this value into
// the activation view's OPERATION field before activateInvoke.
enum class ActivationKind : int16_t { kActivate = 1, kDeactivate = 2 };

}  // namespace host

// The six entry points, as the module exports them (C linkage).
extern "C" {
using ActivateValidateParamsFn = int32_t (*)(void*, void*, void*);
using ActivateCheckPrerequisitesFn = int32_t (*)(void*, void*);
using ActivateCheckCompatibilityFn = int32_t (*)(void*, void*, void*, void*, void*, void*);
using ActivateSetupFn = int32_t (*)(host::ActivationHandle*, host::ActivationBlock*, void*, void*);
using ActivateInvokeFn = int32_t (*)(host::ActivationHandle*, host::ActivationBlock*, void*, void*);
using ActivateCleanupFn = int32_t (*)(host::ActivationHandle*, host::ActivationBlock*);
}
