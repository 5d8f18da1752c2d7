// Where klvadmin takes passwords from: settings, a private file, or one
// line of standard input (host/password_input.h). A password is never
// printed or logged.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "commands.h"
#include "host/crypto.h"
#include "host/password_input.h"

namespace klvadmin {
namespace {

// Drops one trailing line end ("\n" or "\r\n").
void Chomp(std::string* s) {
  // The "\n" test comes first, so "pw\r\n" becomes "pw" and a lone trailing "\r" is dropped too.
  // Only one line end goes: "pw\n\n" leaves "pw\n".
  if (!s->empty() && s->back() == '\n') s->pop_back();
  if (!s->empty() && s->back() == '\r') s->pop_back();
}

}  // namespace

// A non-empty KLV_ADMIN_PASSWORD wins over the file, and an empty one counts as unset. An empty
// result with *error untouched means neither is set; a read failure returns empty with *error
// filled by readPrivateFile.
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
  // KLV_PASSWORD set but empty falls through to a prompt on standard input.
  if (env != nullptr && *env != '\0') return env;
  return hiddenLine(prompt);
}

std::string hiddenLine(const char* prompt) { return host::hiddenLine(prompt); }

bool secretValue(const std::string& name, std::string* value, std::string* why) {
  // Unlike the passwords, a set but empty KLV_SECRET_VALUE is accepted with an empty value, which
  // clears the secret.
  if (const char* env = std::getenv("KLV_SECRET_VALUE"); env != nullptr) {
    *value = env;
    return true;
  }
  const std::string lead = "no value for the secret " + name + ": ";
  // Without a terminal there is no prompt, so the value can only come from the setting.
  if (::isatty(STDIN_FILENO) == 0) {
    *why = lead +
           "KLV_SECRET_VALUE is not set and standard input is no terminal to type the value "
           "at; set KLV_SECRET_VALUE to the value (set but empty, it clears the secret)";
    return false;
  }
  *value = host::hiddenLine("value: ");
  // An empty typed value is refused rather than clearing the secret.
  if (!value->empty()) return true;
  *why = lead + "the value typed is empty; to clear the secret, set KLV_SECRET_VALUE empty";
  return false;
}

}  // namespace klvadmin
