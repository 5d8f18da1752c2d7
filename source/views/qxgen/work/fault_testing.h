// Test support for the work database's staged faults (engine.h): a sweep
// that makes every prepare, step and bind a step makes fail in turn.
#ifndef QXGEN_WORK_FAULT_TESTING_H
#define QXGEN_WORK_FAULT_TESTING_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "host/status.h"
#include "qxgen/work/engine.h"

namespace qxgen::work::testing {

// For each kind of call (step, bind, prepare) and n = 1, 2, ... up to
// `most`: `fill()` readies the tables, the nth call of that kind from
// then on is staged to fail with SQLITE_IOERR, `run()` runs the step
// under test and answers its status, and then `failed(status)` checks the
// run when the fault fired, or `done(status)` when the run made fewer than
// n calls of the kind, which ends the sweep of that kind. A kind whose
// sweep never ends is a failure of the test.
template <typename Fill, typename Run, typename Failed, typename Done>
void SweepFaults(const std::string& what, int most, Fill fill, Run run, Failed failed, Done done) {
  using engine::Call;
  for (Call call : {Call::kStep, Call::kBind, Call::kPrepare}) {
    bool completed = false;
    for (int nth = 1; nth <= most && !completed; ++nth) {
      SCOPED_TRACE(::testing::Message()
                   << what << ", call " << static_cast<int>(call) << " #" << nth);
      fill();
      if (::testing::Test::HasFatalFailure()) return;
      engine::StageFault(call, nth, SQLITE_IOERR);
      const host::Status s = run();
      const bool fired = engine::FaultFired(call);
      engine::ClearFaults();
      if (fired) {
        failed(s);
      } else {
        completed = true;
        done(s);
      }
      if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_TRUE(completed) << what << ": never got past the staged faults";
  }
}

}  // namespace qxgen::work::testing

#endif  // QXGEN_WORK_FAULT_TESTING_H
