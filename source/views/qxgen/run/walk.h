// The generator's steps as data: a run, a company and a section are each a
// `static const` table of named steps, walked by WalkSteps.
//
// One loop for every table: before a step that names a meter text it shows
// the text and polls the cancel (a cancel answers CancelledByUser); after
// the step it merges the step's status into the running one (host/status.h
// mergeStatus: an error kept stays, anything else gives way to a non-zero
// answer); an error stops the walk with the trace line
//   ERRNUM #<status> IN '<source>' LINE #<step number> EXECUTING '<call>'
// naming the step's call text. A warning (10) is carried to the end.
#ifndef QXGEN_GEN_WALK_H
#define QXGEN_GEN_WALK_H

#include <cstddef>

#include "gen_steps.h"
#include "host/status.h"

namespace qxgen {

// What a step answers to end its table early with the running status (the
// rest does not apply: a blank company, a section already positioned). No
// host call answers it, so a status passed up from one never ends a walk.
inline constexpr host::Status kStepsDone = -32767;

// One step of a table over a context of type Context.
template <typename Context>
struct Step {
  const char* name;       // what the step does
  const char* meterText;  // shown before the step, the cancel polled then; nullptr: neither
  const char* call;       // the call text a failure traces; nullptr: the step traces its own
  host::Status (*run)(Context&);
};

// Shows `meterText` on the run's meter and polls its cancel (nothing when
// `meterText` is nullptr). VIEW_OK, or VIEW_CANCELLED after "Print run
// cancelled by user.".
host::Status StepBoundary(const GenRun& run, const char* meterText);

// Merges step `number`'s answer `r` into `*kept`; when that makes an error
// and the step has a call text, traces it under `source`. Answers whether
// the walk goes on.
bool StepMerge(host::Status* kept, host::Status r, const char* source, size_t number,
               const char* call);

// Walks `steps` in order over `ctx` in `run` (its meter and its
// instance's message stack), tracing failures under `source`
// (gen_trace.h). Answers the running status: 0, a warning carried, or the
// first error.
template <typename Context, size_t N>
host::Status WalkSteps(const GenRun& run, const char* source, const Step<Context> (&steps)[N],
                       Context& ctx) {
  host::Status s = host::VIEW_OK;
  for (size_t i = 0; i < N; ++i) {
    const host::Status b = StepBoundary(run, steps[i].meterText);
    if (!StepMerge(&s, b, source, i + 1, nullptr)) return s;
    const host::Status r = steps[i].run(ctx);
    if (r == kStepsDone) return s;
    if (!StepMerge(&s, r, source, i + 1, steps[i].call)) return s;
  }
  return s;
}

}  // namespace qxgen

#endif  // QXGEN_GEN_WALK_H
