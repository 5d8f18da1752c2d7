// One line of standard input, without echo on a terminal
// (host/password_input.h).
#include "host/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace host {

// A prompt is written to stderr only when stdin is a terminal whose settings could be read; piped
// input is read without a prompt.
std::string hiddenLine(const char* prompt) {
  const bool tty = ::isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (tty && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    // Only ECHO is cleared, so input is still read a line at a time.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::fprintf(stderr, "%s", prompt);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter key was not echoed, so a newline is written to keep later output on its own line.
    std::fprintf(stderr, "\n");
  }
  if (!line.empty() && line.back() == '\n') line.pop_back();
  // A trailing carriage return from CRLF input is dropped too, so it never becomes part of the
  // password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace host
