/*
 * Runs one child program without a shell: fork, then execv of argv[0], with stdout sent into a
 * pipe that the parent reads until EOF. Text for stdin is written into a second pipe before the
 * fork; otherwise the child reads /dev/null. The clock starts just before the fork and stops once
 * wait4 has reaped the child, and the peak resident size comes from the rusage that wait4 fills
 * in. Keep decides whether the output is counted only, kept whole, or reduced to its lines that
 * begin "total ".
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

Run runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, Keep keep,
               const std::string& input) {
  Run r;
  int fds[2];
  // On a failed pipe, pipe write or fork the Run keeps its defaults: status -1, zero time, no
  // output.
  if (pipe(fds) != 0) return r;
  // Standard input: `input` through a pipe (small enough for the pipe's
  // buffer, written before the child reads), else /dev/null.
  int inFds[2] = {-1, -1};
  if (!input.empty()) {
    if (pipe(inFds) != 0) {
      close(fds[0]);
      close(fds[1]);
      return r;
    }
    if (write(inFds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      for (int fd : {fds[0], fds[1], inFds[0], inFds[1]}) close(fd);
      return r;
    }
    close(inFds[1]);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // putenv runs in the child after the fork, so it changes only the environment that execv
    // passes on.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    // If /dev/null cannot be opened, the child keeps this process's stdin.
    const int in = inFds[0] >= 0 ? inFds[0] : open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    // execv returns only on failure. _exit(127) then ends the child without running this process's
    // exit handlers or flushing its copied stdio buffers, and the parent sees status 127.
    execv(args[0], args.data());
    std::fprintf(stderr, "report_bench: cannot start %s: %s\n", args[0], std::strerror(errno));
    _exit(127);
  }
  // The parent must close its write end; otherwise read would never see EOF and the loop below
  // would not end.
  close(fds[1]);
  if (inFds[0] >= 0) close(inFds[0]);
  if (pid < 0) {
    close(fds[0]);
    return r;
  }
  char buf[1 << 16];
  ssize_t n;
  std::string line;  // the line being read, when totals are kept
  bool dropping = false;
  // A read interrupted by a signal (EINTR) is retried. The loop stops at EOF or at any other
  // error.
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n < 0) continue;
    r.outputBytes += static_cast<size_t>(n);
    if (keep == Keep::kAll) r.output.append(buf, static_cast<size_t>(n));
    if (keep != Keep::kTotals) continue;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n') {
        // Only complete lines count: a line is kept, with its newline, only when it begins "total
        // ". A last line with no trailing newline is never added.
        if (!dropping && line.rfind("total ", 0) == 0) r.output += line + '\n';
        line.clear();
        dropping = false;
      } else if (!dropping) {
        // dropping is decided within the first six characters. For "totXl", the fourth character
        // no longer matches "total ", so the rest of that line is skipped without being stored.
        line += c;
        // A line that cannot become "total ..." is not held.
        dropping = line.size() <= 6 && std::strncmp(line.c_str(), "total ", line.size()) != 0;
      }
    }
  }
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // ru_maxrss is taken as kilobytes, so 2048 gives 2.0 MiB.
  r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // A child killed by a signal reports -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace bench
