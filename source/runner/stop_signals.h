// The signals that stop a run of runklv (Ctrl-C, TERM, a hang-up, a closed
// output pipe): caught by the runner (run_state.h catchInterrupts) and held
// by runklv until the runner catches them (launch.cc). Plain C headers
// only: runklv links nothing but the C library.
#ifndef KLV_RUNNER_STOP_SIGNALS_H
#define KLV_RUNNER_STOP_SIGNALS_H

#include <signal.h>

namespace runner {

inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The set of the stop signals, for sigprocmask.
inline sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace runner

#endif  // KLV_RUNNER_STOP_SIGNALS_H
