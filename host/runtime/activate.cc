// The data activation driver. See host/activate.h (the driver) and
// host/activation.h (the contract with the module).
//
// Map: the handle the module receives; the progress callback behind the
// meter; resolving the six entry points from the loaded module; the run.
#include "host/activate.h"

#include <dlfcn.h>

#include <string>

#include "host/message.h"
#include "host/meter.h"
#include "host/runtime.h"
#include "host/trace.h"
#include "module.h"

// --- the handle -----------------------------------------------------------------
// Opaque to the module: what it may learn through the two calls below.
struct host::ActivationHandle {
  // Filled in by activateProduct just before activateSetup; the module reads it back only through
  // activationSession, and the test checks it arrived via the "activateSetup session … link …"
  // trace line.
  SessionId session = 0;
  LinkId link = 0;
};

namespace host {

// A null handle answers 0 instead of being dereferenced; the test checks this for both accessors.
SessionId activationSession(const ActivationHandle* handle) { return handle ? handle->session : 0; }

LinkId activationLink(const ActivationHandle* handle) { return handle ? handle->link : 0; }

namespace {

// --- progress -------------------------------------------------------------------
// The block's callback context: the meter the steps move and the block
// whose step count the module announced.
struct Progress {
  MeterId meter = 0;
  const ActivationBlock* block = nullptr;
};

// Turns the step the module reports into a share of block->steps. With steps 4, step 1 gives
// 1*100/4 = 25 and step 3 gives 75. The product is taken in 64 bits so a large step cannot
// overflow int32, and the result is clamped so a negative or over-large step pins the meter at 0
// or 100. Nothing happens when steps is 0 or negative, which keeps the division safe before the
// module has announced a count.
void onProgress(void* context, int32_t step, int32_t /*reserved*/) {
  auto* p = static_cast<Progress*>(context);
  if (p == nullptr || p->block == nullptr || p->block->steps <= 0) return;
  const int64_t steps = p->block->steps;
  int64_t percent = static_cast<int64_t>(step) * 100 / steps;
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  // Only the text is rate-limited by meterTextDue; the percentage is set on every callback.
  if (meterTextDue(p->meter)) {
    meterSetText(p->meter, "step " + std::to_string(step) + " of " + std::to_string(steps));
  }
  meterSetPercent(p->meter, static_cast<int>(percent));
}

// Closes the meter on every path.
class MeterGuard {
 public:
  // An id of 0 from meterOpen is treated as no meter, and the destructor then skips meterClose.
  MeterGuard(SessionId s, const std::string& title) : id_(meterOpen(s, title)) {}
  ~MeterGuard() {
    if (id_ != 0) meterClose(id_);
  }
  MeterId id() const { return id_; }
  // Copies are deleted so a meter is closed exactly once.
  MeterGuard(const MeterGuard&) = delete;
  MeterGuard& operator=(const MeterGuard&) = delete;

 private:
  MeterId id_;
};

// Drops the driver's reference to the module on every path.
class ModuleRef {
 public:
  explicit ModuleRef(RvHandle rvh) : rvh_(rvh) {}
  // Runs on every return after rvLoad succeeded, early refusals included; the test checks
  // rvLoadedCount is 0 after each failure.
  ~ModuleRef() { rvRelease(rvh_); }
  ModuleRef(const ModuleRef&) = delete;
  ModuleRef& operator=(const ModuleRef&) = delete;

 private:
  RvHandle rvh_;
};

// --- entry points ------------------------------------------------------------------
struct Entries {
  // Field order matches the indices 0..5 of kActivationEntryNames that resolve fills and
  // activateProduct names in its messages.
  ActivateValidateParamsFn validate = nullptr;
  ActivateCheckPrerequisitesFn prerequisites = nullptr;
  ActivateCheckCompatibilityFn compatibility = nullptr;
  ActivateSetupFn setup = nullptr;
  ActivateInvokeFn invoke = nullptr;
  ActivateCleanupFn cleanup = nullptr;
};

// Posts `what` about view `viewId` as an error (and to the trace) and
// returns `status`.
Status fail(SessionId s, uint32_t viewId, const std::string& what, Status status) {
  const std::string text = "View " + viewIdString(viewId) + ": " + what;
  traceLine(text);
  // Severity 3 goes with errors; cleanup failures after a successful run use 2.
  msgPostText(s, 3, text);
  return status;
}

// Resolves the six entry points from the module `rvh` was loaded from.
Status resolve(SessionId s, uint32_t viewId, RvHandle rvh, Entries* out) {
  Module* m = moduleFind(rvh);
  if (m == nullptr) return fail(s, viewId, "the module is not loaded", HOST_BAD_HANDLE);
  // A module without a library handle has no symbols to look up, so dlsym is never reached.
  if (m->library == nullptr) {
    return fail(s, viewId,
                "the view is served in process and has no activation entry points; refused",
                HOST_MODULE_ENTRY);
  }
  void* found[6] = {};
  // Stops at the first name not exported, so the message names just that one, and out is written
  // only after all six were found.
  for (int i = 0; i < 6; ++i) {
    found[i] = dlsym(m->library, kActivationEntryNames[i]);
    if (found[i] == nullptr) {
      return fail(s, viewId,
                  "module " + m->path + " does not export the activation entry point " +
                      kActivationEntryNames[i] + "; refused",
                  HOST_MODULE_ENTRY);
    }
  }
  out->validate = reinterpret_cast<ActivateValidateParamsFn>(found[0]);
  out->prerequisites = reinterpret_cast<ActivateCheckPrerequisitesFn>(found[1]);
  out->compatibility = reinterpret_cast<ActivateCheckCompatibilityFn>(found[2]);
  out->setup = reinterpret_cast<ActivateSetupFn>(found[3]);
  out->invoke = reinterpret_cast<ActivateInvokeFn>(found[4]);
  out->cleanup = reinterpret_cast<ActivateCleanupFn>(found[5]);
  return 0;
}

std::string answered(const char* entry, int32_t result) {
  return std::string(entry) + " answered " + std::to_string(result);
}

}  // namespace

// --- the run ---------------------------------------------------------------------------
Status activateProduct(SessionId s, LinkId link, uint32_t viewId, ActivationKind kind) {
  // Handles are checked before anything is loaded or posted: the session must be valid, the link
  // nonzero and owned by that session.
  if (!sessionValid(s) || link == 0 || lnkSession(link) != s) return HOST_BAD_HANDLE;
  const bool deactivate = kind == ActivationKind::kDeactivate;
  RvHandle rvh = 0;
  Status st = rvLoad(s, viewId, &rvh);
  if (st != 0) return st;
  // Declared only after rvLoad succeeded, so only a loaded module is released.
  ModuleRef ref(rvh);
  Entries e;
  st = resolve(s, viewId, rvh, &e);
  if (st != 0) return st;
  traceLine("View " + viewIdString(viewId) + ": " + (deactivate ? "deactivation" : "activation") +
            " of " + lnkOrg(link) + " begins");

  // The three checks take no arguments; a nonzero answer stops the run before the meter opens, and
  // activateCleanup is not called.
  int32_t r = e.validate(nullptr, nullptr, nullptr);
  if (r != 0) {
    return fail(s, viewId,
                "the activation module refused: " + answered(kActivationEntryNames[0], r),
                HOST_ACTIVATION_FAILED);
  }
  r = e.prerequisites(nullptr, nullptr);
  if (r != 0) {
    return fail(s, viewId,
                "the activation module refused: " + answered(kActivationEntryNames[1], r),
                HOST_ACTIVATION_FAILED);
  }
  r = e.compatibility(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (r != 0) {
    return fail(s, viewId,
                "the activation module refused: " + answered(kActivationEntryNames[2], r),
                HOST_ACTIVATION_FAILED);
  }

  // Handle, meter, progress and block all live in this frame, so pointers the module keeps must
  // not outlive this call. Progress and block point at each other so onProgress can read the step
  // count setup writes into the block.
  ActivationHandle handle;
  handle.session = s;
  handle.link = link;
  MeterGuard meter(
      s, std::string(deactivate ? "Data deactivation of " : "Data activation of ") + lnkOrg(link));
  Progress progress;
  progress.meter = meter.id();
  ActivationBlock block;
  block.progress = onProgress;
  block.context = &progress;
  progress.block = &block;

  // A failed setup returns without cleanup; answer 1 gets its own message, any other nonzero
  // answer the generic one.
  r = e.setup(&handle, &block, nullptr, nullptr);
  if (r != 0) {
    return fail(s, viewId,
                r == 1 ? "the activation view could not be opened (activateSetup answered 1)"
                       : "the activation could not be set up (" +
                             answered(kActivationEntryNames[3], r) + ")",
                HOST_ACTIVATION_FAILED);
  }

  // From here on cleanup runs whatever happens.
  Status result = 0;
  // A deactivation must reach the module's open view, so setup has to leave block.instance with a
  // nonzero rvh and view; the int16 value of kDeactivate is put into field 1 of that view before
  // invoke.
  if (deactivate) {
    const ActivationInstance* inst = block.instance;
    if (inst == nullptr || inst->rvh == 0 || inst->view == 0) {
      result = fail(s, viewId,
                    "the activation module left no open view in the block; the deactivation "
                    "cannot be asked of it",
                    HOST_PLUGIN_FAULT);
    } else {
      const int16_t operation = static_cast<int16_t>(ActivationKind::kDeactivate);
      const Status put = viewPut(inst->rvh, inst->view, 1, &operation, sizeof operation, true);
      // Only isError stops the run, so a non-error status from the put lets invoke go ahead; on
      // failure the put's own status is returned.
      if (isError(put)) {
        result =
            fail(s, viewId,
                 "the view refused OPERATION 2 (deactivate), status " + std::to_string(put), put);
      }
    }
  }
  // Skipped when the deactivation was refused; cleanup below still runs in either case.
  if (result == 0) {
    r = e.invoke(&handle, &block, nullptr, nullptr);
    if (r != 0) {
      result = fail(s, viewId,
                    std::string(deactivate ? "the deactivation" : "the activation") +
                        " failed (activateInvoke answered " + std::to_string(r) + ")",
                    HOST_ACTIVATION_FAILED);
    } else {
      // Set by the driver because the module's own steps may stop short, as in the test where
      // steps 1 to 3 of 4 are reported.
      meterSetPercent(meter.id(), 100);
    }
  }
  // A cleanup failure never hides an earlier error: that error's status is kept and the note is
  // posted at 3; after a good run it is posted at 2 and the status becomes VIEW_WARNING.
  r = e.cleanup(&handle, &block);
  if (r != 0) {
    const std::string what =
        "the activation module did not clean up (" + answered(kActivationEntryNames[5], r) + ")";
    traceLine("View " + viewIdString(viewId) + ": " + what);
    msgPostText(s, result == 0 ? 2 : 3, "View " + viewIdString(viewId) + ": " + what);
    if (result == 0) result = VIEW_WARNING;
  }
  // Returns taken before setup succeeded do not reach this closing trace line.
  traceLine("View " + viewIdString(viewId) + ": " + (deactivate ? "deactivation" : "activation") +
            " of " + lnkOrg(link) + " ends with status " + std::to_string(result));
  return result;
}

}  // namespace host
