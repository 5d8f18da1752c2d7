// The rules of the e-mail settings and addresses a report set is mailed
// with: the options' SMTP server, port, user and sender address (QX0001),
// a recipient's address (QX0035) and a message's subject (QX0030).
//
// They live here once. Each view refuses a typed value that breaks one
// (its field check posts "Invalid input. " and the rule's words), so the
// integrity check names a stored one in the line of its record
// (host/stored_record.h); the report-set runner lets the views verify the
// records it mails with, and holds what it composes of them (the sender
// chosen, the addresses joined, the subject with its variables replaced)
// to the same rules before it connects.
//
// Each fault says the rule and shows the value as a message echoes it
// (host/value_text.h), around the character it is about:
//   e-mail address "cfo@sam\x0Ainc.example" holds a line break
// A blank value breaks no rule: the field is not filled in yet, and the
// runner says so in words of its own when it needs it ("no SMTP server is
// set in the options").
#ifndef HOST_MAIL_RULES_H
#define HOST_MAIL_RULES_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What is wrong with `address` as one plain e-mail address: local@domain,
// at most 254 characters of printable ASCII, no blank and none of
// <>()[],;:\" (so no CR or LF); "" when it is one. The faults, in the
// order looked for: "is blank", "is too long", "holds a line break",
// "holds a blank, a control or a non-ASCII character", "holds a character
// an address cannot hold", "is not of the form name@domain", each after
// 'e-mail address "ADDRESS" '.
std::string mailAddressFault(const std::string& address);

// The addresses of `list`, separated by ';', each without the blanks and
// tabs around it; blank entries dropped.
std::vector<std::string> mailAddresses(const std::string& list);

// What is wrong with a field holding addresses separated by ';' (a
// recipient's ADDRESS): the fault of the first that is no plain address;
// "" when each is one, or when the field holds none.
std::string mailAddressListFault(const std::string& list);

// What is wrong with `address` as the one sender address of a field (the
// options' EMAILADDR): mailAddressFault, "" for a blank field.
std::string mailSenderFault(const std::string& address);

// What is wrong with SMTP server `server`: 'SMTP server "SERVER" is no
// host name' unless it is at most 253 letters, digits, '-' and '.' (an
// IPv4 address among them); "" for a blank one.
std::string mailServerFault(const std::string& server);

// What is wrong with SMTP port `port`: 'SMTP port -1 is no port (1 to
// 65535)'; "" for 1 to 65535 and for 0 (none set).
std::string mailPortFault(int64_t port);

// What is wrong with SMTP user name `user`: 'the SMTP user name holds a
// line break' (CR or LF, which would end a command); "" otherwise.
std::string mailUserFault(const std::string& user);

// What is wrong with e-mail subject `subject`: 'the e-mail subject holds a
// line break' (CR or LF, which would end the header); "" otherwise.
std::string mailSubjectFault(const std::string& subject);

// What is wrong with SMTP user name `user` and EMAILSSL `ssl` together: a
// user name (a log-in) without TLS ('the SMTP user name "reports" needs TLS
// (EMAILSSL 1): a user name and password are sent only over TLS'), which
// the runner would otherwise find only when it sends, after every report
// is made; "" for a blank user name or EMAILSSL 1. A record rule of the
// options (QX0001), checked when the record is saved, so that the two
// fields can be put in either order.
std::string mailTlsFault(const std::string& user, int64_t ssl);

}  // namespace host

#endif  // HOST_MAIL_RULES_H
