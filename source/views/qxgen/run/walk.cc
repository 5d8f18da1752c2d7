// The walk of a table of steps (run/walk.h).
#include "run/walk.h"

#include <cassert>

#include "gen_steps.h"
#include "gen_trace.h"
#include "host/meter.h"

namespace qxgen {

host::Status StepBoundary(const GenRun& run, const char* meterText) {
  // With no meter text there is no meter update or cancel poll, so run.v is only needed when a
  // step shows text.
  if (meterText == nullptr) return host::VIEW_OK;
  assert(run.v != nullptr);
  host::meterSetText(run.meter, meterText);
  return host::meterCancelled(run.meter) ? CancelledByUser(run.v) : host::VIEW_OK;
}

bool StepMerge(host::Status* kept, host::Status r, const char* source, size_t number,
               const char* call) {
  host::RunningStatus s(*kept);
  const bool on = s.Ok(r);
  *kept = s;
  // Boundary merges pass a null call, so a cancel is never traced here.
  if (!on && call != nullptr) TraceFailed(r, source, static_cast<int>(number), call);
  return on;
}

}  // namespace qxgen
