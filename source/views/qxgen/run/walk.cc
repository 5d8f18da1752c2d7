// The walk of a table of steps (run/walk.h).
#include "run/walk.h"

#include <cassert>

#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "host/meter.h"

namespace qxgen {

host::Status StepBoundary(tmpl::ViewInstance* v, const char* meterText) {
  if (meterText == nullptr) return host::VIEW_OK;
  assert(v != nullptr);
  const host::MeterId meter = State(v)->run.meter;
  host::meterSetText(meter, meterText);
  return host::meterCancelled(meter) ? CancelledByUser(v) : host::VIEW_OK;
}

bool StepMerge(host::Status* kept, host::Status r, const char* source, size_t number,
               const char* call) {
  host::RunningStatus s(*kept);
  const bool on = s.Ok(r);
  *kept = s;
  if (!on && call != nullptr) TraceFailed(r, source, static_cast<int>(number), call);
  return on;
}

}  // namespace qxgen
