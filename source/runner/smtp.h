// One e-mail with attachments through libcurl (smtp.cc): the SMTP
// settings, the message, the checks of addresses and headers made before
// connecting, and the sending.
#ifndef KLV_RUNNER_SMTP_H
#define KLV_RUNNER_SMTP_H

#include <filesystem>
#include <string>
#include <vector>

#include "host/crypto.h"

namespace runner {

// The SMTP settings of the options record (QX0001).
struct SmtpSettings {
  std::string host;      // EMAILHOST
  int port = 0;          // EMAILPORT
  std::string user;      // EMAILUSER: blank for no AUTH
  std::string password;  // EMAILPSWD, in the clear only in memory
  int ssl = 0;           // EMAILSSL: 1 TLS (SMTPS on port 465, else STARTTLS)
  std::string caFile;    // an extra CA file (the setting KLV_SMTP_CA_FILE)
  ~SmtpSettings() { host::secretWipe(&password); }
};

// One message.
struct Mail {
  std::string from;
  std::string to;  // addresses separated by ';'
  std::string subject;
  std::string body;  // UTF-8; line ends become CRLF
  std::vector<std::filesystem::path> attachments;
};

// Splits a ";"-separated address list; blank entries are dropped.
std::vector<std::string> splitAddresses(const std::string& list);

// True when `address` is one plain mail address (local@domain, printable
// ASCII, no blanks, no <>()[],;:\" and no CR or LF). Else false and *why.
bool plainAddress(const std::string& address, std::string* why);

// Checks settings and message without connecting: a host and port, the
// sender and every recipient, no CR or LF in the subject, every attachment
// readable. True, or false and *why.
bool checkMail(const SmtpSettings& smtp, const Mail& mail, std::string* why);

// The subject as a header value: as it is when it is ASCII whose words
// can be folded onto lines of 78 characters, else RFC 2047 encoded words
// (UTF-8, base64), each at most 75 characters and the first short enough
// for the header's first line.
std::string encodeSubject(const std::string& subject);

// The header "NAME: VALUE" folded as mail headers are: a line break goes
// before a run of blanks wherever the line would pass 78 characters, so
// that unfolding gives the value back; a word is never cut.
std::string foldHeader(const std::string& name, const std::string& value);

// Sends `mail`: SMTPS when ssl is 1 and the port 465, else STARTTLS when
// ssl is 1 or a user is set (a server without STARTTLS is refused before
// anything is sent); AUTH only with a user; certificates and host names
// always verified. True, or false and *why ("Error from
// Functions.SendEmail" and the reason; never the password).
bool sendMail(const SmtpSettings& smtp, const Mail& mail, std::string* why);

}  // namespace runner

#endif  // KLV_RUNNER_SMTP_H
