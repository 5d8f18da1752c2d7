// Where klvadmin takes passwords from: settings, a private file, or one
// line of standard input. A password is never printed or logged.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "commands.h"
#include "host/crypto.h"

namespace klvadmin {
namespace {

// Drops one trailing line end ("\n" or "\r\n").
void Chomp(std::string* s) {
  if (!s->empty() && s->back() == '\n') s->pop_back();
  if (!s->empty() && s->back() == '\r') s->pop_back();
}

}  // namespace

std::string adminPassword(std::string* error) {
  const char* env = std::getenv("KLV_ADMIN_PASSWORD");
  if (env != nullptr && *env != '\0') return env;
  const char* file = std::getenv("KLV_ADMIN_PASSWORD_FILE");
  if (file == nullptr || *file == '\0') return std::string();
  std::string content;
  if (host::readPrivateFile(file, &content, error) != 0) return std::string();
  Chomp(&content);
  return content;
}

std::string userPassword(const char* prompt) {
  const char* env = std::getenv("KLV_PASSWORD");
  if (env != nullptr && *env != '\0') return env;
  return hiddenLine(prompt);
}

std::string hiddenLine(const char* prompt) {
  const bool tty = ::isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (tty && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::fprintf(stderr, "%s", prompt);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fprintf(stderr, "\n");
  }
  Chomp(&line);
  return line;
}

}  // namespace klvadmin
