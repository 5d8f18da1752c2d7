// The rules of e-mail settings and addresses (host/mail_rules.h).
#include "host/mail_rules.h"

#include <cctype>
#include <string>
#include <vector>

#include "host/value_text.h"

namespace host {
namespace {

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string mailAddressFault(const std::string& address) {
  // Each fault shows the address around the byte it is about.
  auto fault = [&](const std::string& rule, size_t at = 0) {
    const std::string shown = shownAt(address, at);
    return "e-mail address \"" + shown + "\" " + rule;
  };
  if (address.empty()) return fault("is blank");
  if (address.size() > 254) return fault("is too long");
  for (size_t i = 0; i < address.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (c == '\r' || c == '\n') return fault("holds a line break", i);
    if (c <= ' ' || c >= 0x7F) return fault("holds a blank, a control or a non-ASCII character", i);
    if (std::string("<>()[],;:\"\\").find(static_cast<char>(c)) != std::string::npos)
      return fault("holds a character an address cannot hold", i);
  }
  const size_t at = address.find('@');
  const size_t second = at == std::string::npos ? at : address.find('@', at + 1);
  if (at == std::string::npos || at == 0 || at + 1 == address.size() || second != std::string::npos)
    return fault("is not of the form name@domain", second != std::string::npos ? second : 0);
  return "";
}

std::vector<std::string> mailAddresses(const std::string& list) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= list.size()) {
    size_t end = list.find(';', from);
    if (end == std::string::npos) end = list.size();
    const std::string one = list.substr(from, end - from);
    const size_t b = one.find_first_not_of(" \t");
    if (b != std::string::npos) out.push_back(one.substr(b, one.find_last_not_of(" \t") - b + 1));
    from = end + 1;
  }
  return out;
}

std::string mailAddressListFault(const std::string& list) {
  for (const std::string& a : mailAddresses(list))
    if (std::string fault = mailAddressFault(a); !fault.empty()) return fault;
  return "";
}

std::string mailSenderFault(const std::string& address) {
  return address.find_first_not_of(' ') == std::string::npos ? "" : mailAddressFault(address);
}

std::string mailServerFault(const std::string& server) {
  if (server.empty()) return "";
  size_t bad = 0;
  bool plain = server.size() <= 253;
  for (size_t i = 0; plain && i < server.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(server[i]);
    if (!std::isalnum(c) && c != '-' && c != '.') {
      bad = i;
      plain = false;
    }
  }
  return plain ? "" : "SMTP server \"" + shownAround(server, bad) + "\" is no host name";
}

std::string mailPortFault(int64_t port) {
  if (port >= 0 && port <= 65535) return "";
  return "SMTP port " + std::to_string(port) + " is no port (1 to 65535)";
}

std::string mailUserFault(const std::string& user) {
  return HasLineBreak(user) ? "the SMTP user name holds a line break" : "";
}

std::string mailSubjectFault(const std::string& subject) {
  return HasLineBreak(subject) ? "the e-mail subject holds a line break" : "";
}

std::string mailTlsFault(const std::string& user, int64_t ssl) {
  if (user.find_first_not_of(' ') == std::string::npos || ssl == 1) return "";
  return "the SMTP user name \"" + shownValue(user) +
         "\" needs TLS (EMAILSSL 1): a user name and password are sent only over TLS";
}

}  // namespace host
