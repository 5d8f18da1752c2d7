// The exported entry points of QX0100, data activation: the view's two, and
// the six the host's data activation calls (host/activation.h), in its
// order: validate, prerequisites, compatibility, setup, invoke, cleanup.
#include <cstring>

#include "activation.h"
#include "host/activation.h"
#include "host/runtime.h"
#include "init_view.h"

KLV_VIEW_ENTRY_POINTS(qxinit::kView)

namespace {

// The one activation in progress: its view.
host::ActivationInstance gInstance;

void Release() {
  qxinit::RememberBlock(nullptr, 0);
  if (gInstance.view != 0) host::viewClose(gInstance.rvh, gInstance.view);
  gInstance = host::ActivationInstance{};
}

}  // namespace

KLV_EXPORT int32_t activateValidateParams(void*, void*, void*) { return 0; }

KLV_EXPORT int32_t activateCheckPrerequisites(void*, void*) { return 0; }

KLV_EXPORT int32_t activateCheckCompatibility(void*, void*, void*, void*, void*, void*) {
  return 0;
}

// Opens QX0100 on the activation's session and company link and leaves it
// in the block. 1 when it cannot be opened (the open's message is posted).
KLV_EXPORT int32_t activateSetup(host::ActivationHandle* handle, host::ActivationBlock* block,
                                 void*, void*) {
  if (block == nullptr) return 1;
  Release();
  const host::SessionId s = host::activationSession(handle);
  const host::LinkId link = host::activationLink(handle);
  if (s == 0 || link == 0) return 1;
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  if (host::isError(host::viewOpenById(s, host::viewIdFromText(qxinit::kViewId), link, 0, nullptr,
                                       0, &rvh, &view)) ||
      view == 0) {
    Release();
    return 1;
  }
  gInstance.rvh = rvh;
  gInstance.view = view;
  block->flag = 1;
  block->steps = qxinit::kProgressSteps;
  block->instance = &gInstance;
  std::memset(block->reserved, 0, sizeof block->reserved);
  qxinit::RememberBlock(block, view);
  return 0;
}

// Runs Process on the block's instance. 1 for an error status, else 0.
KLV_EXPORT int32_t activateInvoke(host::ActivationHandle*, host::ActivationBlock* block, void*,
                                  void*) {
  if (block == nullptr || block->instance == nullptr || block->instance->view == 0) return 1;
  const host::Status s = host::viewProcess(block->instance->rvh, block->instance->view);
  return host::isError(s) ? 1 : 0;
}

// Closes the instance setup opened.
KLV_EXPORT int32_t activateCleanup(host::ActivationHandle*, host::ActivationBlock* block) {
  Release();
  if (block != nullptr) block->instance = nullptr;
  return 0;
}
