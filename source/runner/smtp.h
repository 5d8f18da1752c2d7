// One e-mail with attachments through libcurl (smtp.cc): the SMTP
// settings (smtp_settings.h) from the environment, the message, the checks of addresses and headers
// made before connecting, the server reached before the first report, and the sending. The
// connection itself, its bounds on the server's answers and the words of its failures are
// smtp_session.h's.
#ifndef KLV_RUNNER_SMTP_H
#define KLV_RUNNER_SMTP_H

#include <filesystem>
#include <string>
#include <vector>

#include "smtp_settings.h"

namespace runner {

// One message.
struct Mail {
  std::string from;
  std::string to;  // addresses separated by ';'
  std::string subject;
  std::string body;  // UTF-8; line ends become CRLF
  std::vector<std::filesystem::path> attachments;
};

// The settings of the environment into *smtp: KLV_SMTP_CA_FILE, a file of
// CA certificates trusted besides the system's, and KLV_SMTP_WAIT_PERCENT,
// the bounds on the server's answers in percent of the standard ones
// (smtp_watch.h; for tests). True, or false and *why for a percentage
// that is no whole number from 1 to 100.
bool smtpEnvironment(SmtpSettings* smtp, std::string* why);

// Splits a ";"-separated address list; blank entries are dropped.
std::vector<std::string> splitAddresses(const std::string& list);

// True when `address` is one plain mail address (local@domain, printable
// ASCII, no blanks, no <>()[],;:\" and no CR or LF). Else false and *why.
bool plainAddress(const std::string& address, std::string* why);

// Checks settings and message without connecting: a host and port, a
// CA file that can be read and holds a certificate, the sender and every
// recipient, no CR or LF in the subject, every attachment readable. True,
// or false and *why.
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

// Connects to the server of `smtp` as sendMail does, TLS and log-in
// included, and leaves again without sending anything (QUIT), so that a
// server that cannot take the set is known before the first report. True,
// or false and *why: what went wrong, that no report was made and nothing
// sent, and what to do (never the password).
bool reachServer(const SmtpSettings& smtp, std::string* why);

// Sends `mail`: SMTPS when ssl is 1 and the port 465, else STARTTLS when
// ssl is 1 or a user is set (a server without STARTTLS is refused before
// anything is sent); TLS 1.2 or later; certificates and host names always
// verified; with a user the log-in must happen (a server that offers none
// is refused before the envelope). True, or false and *why ("Error from
// Functions.SendEmail", what went wrong with the server's own answer
// where it gave one, whether anything was sent, and what to do; never the
// password).
bool sendMail(const SmtpSettings& smtp, const Mail& mail, std::string* why);

}  // namespace runner

#endif  // KLV_RUNNER_SMTP_H
