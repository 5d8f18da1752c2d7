// What a piece of code draws on a terminal, for the tests of the progress
// line: standard error put on a pseudo-terminal while the code runs.
#ifndef KLV_TESTS_SUPPORT_TERMINAL_H
#define KLV_TESTS_SUPPORT_TERMINAL_H

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace klvtest {

// Runs `body` with stderr on a pseudo-terminal and answers what it drew
// ("no pty" when the environment has none). stderr is back as it was
// before this returns.
template <class Body>
std::string drawnOnTerminal(Body body) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no pty";
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(slave, STDERR_FILENO);
  body();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(slave);
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(master);
  return out;
}

}  // namespace klvtest

#endif  // KLV_TESTS_SUPPORT_TERMINAL_H
