// runklv's exit status and the failure of one step, which every procedure
// of the runner answers (runner.h: the map of the module).
#ifndef KLV_RUNNER_EXIT_STATUS_H
#define KLV_RUNNER_EXIT_STATUS_H

#include <string>
#include <utility>

namespace runner {

// What the exit status of runklv tells a scheduler.
enum ExitCode : int {
  kExitOk = 0,        // every report produced and delivered
  kExitFailure = 1,   // any other failure
  kExitUsage = 2,     // wrong command line: nothing opened
  kExitSignOn = 3,    // sign-on refused or company not found
  kExitReport = 4,    // a report failed or was cancelled, or no active report
  kExitDelivery = 5,  // merge, move or send failed
};

// A failure of one step: the exit status it ends the run with and the one
// line that says what went wrong (empty when the line went out already).
struct Failure {
  ExitCode code = kExitOk;
  std::string message;
  bool failed() const { return code != kExitOk; }
};

// The failure `code` with `message`.
inline Failure Fail(ExitCode code, std::string message) {
  return Failure{code, std::move(message)};
}

}  // namespace runner

#endif  // KLV_RUNNER_EXIT_STATUS_H
