// runklv as the user starts it: it holds the stop signals and starts the
// report-set runner itself, libexec/runklv beside this program's folder,
// in its place (the same process) with the same arguments.
//
// The runner loads some ninety shared libraries before any code of its own
// runs, a tenth of a second or more on a busy machine; a stop signal the
// process takes meanwhile would end it by the signal's own action, without
// a word. Held (blocked) here, in a program that loads the C library alone,
// a stop signal stays pending across the start until the runner catches
// the stop signals as its first step and lets them in (main.cc): it is then
// told in one line, as one sent later is.
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

#include "stop_signals.h"

int main(int argc, char** argv) {
  (void)argc;
  const sigset_t stops = runner::stopSignalSet();
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  // This program's folder, from the kernel's own record of it.
  char path[PATH_MAX + 32];
  const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
  char* slash = n > 0 ? static_cast<char*>(memrchr(path, '/', static_cast<size_t>(n))) : nullptr;
  if (slash == nullptr) {
    fprintf(stderr, "runklv: cannot tell the folder runklv was started from: %s\n",
            n < 0 ? strerror(errno) : "no folder");
    return 1;
  }
  strcpy(slash, "/../libexec/runklv");
  execv(path, argv);
  const int err = errno;
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  fprintf(stderr, "runklv: cannot start the report-set runner %s: %s\n", path, strerror(err));
  return 1;
}
