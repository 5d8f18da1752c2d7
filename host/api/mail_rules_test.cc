// The rules of e-mail settings and addresses: what each refuses, in which
// words, and what passes (a blank field, port 0, several addresses).
#include "host/mail_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

TEST(MailRules, EachFieldsRule) {
  struct Case {
    const char* what;
    std::string fault, want;
  } const cases[] = {
      {"one address", mailAddressListFault("cfo@saminc.example"), ""},
      {"two addresses", mailAddressListFault(" cfo@saminc.example ;ceo@saminc.example; "), ""},
      {"a blank list", mailAddressListFault(" ; "), ""},
      {"the second address", mailAddressListFault("cfo@saminc.example;ceo at saminc"),
       "e-mail address \"ceo at saminc\" holds a blank, a control or a non-ASCII character"},
      {"a line break", mailAddressListFault("cfo@sam\ninc.example"),
       "e-mail address \"cfo@sam\\x0Ainc.example\" holds a line break"},
      {"no domain", mailAddressListFault("cfo@"),
       "e-mail address \"cfo@\" is not of the form name@domain"},
      {"a blank sender", mailSenderFault("   "), ""},
      {"two senders", mailSenderFault("a@b.example;c@d.example"),
       "e-mail address \"a@b.example;c@d.example\" holds a character an address cannot hold"},
      {"a server", mailServerFault("smtp-1.saminc.example"), ""},
      {"no server", mailServerFault(""), ""},
      {"a server with a port", mailServerFault("smtp.saminc.example:25"),
       "SMTP server \"smtp.saminc.example:25\" is no host name"},
      {"port 0, none set", mailPortFault(0), ""},
      {"port 65535", mailPortFault(65535), ""},
      {"port -1", mailPortFault(-1), "SMTP port -1 is no port (1 to 65535)"},
      {"a user", mailUserFault("reports"), ""},
      {"a user ending a command", mailUserFault("reports\rQUIT"),
       "the SMTP user name holds a line break"},
      {"a subject", mailSubjectFault("Statements \x01 $YEAR"), ""},
      {"a subject with a header", mailSubjectFault("S\nBcc: x@evil.example"),
       "the e-mail subject holds a line break"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.fault, c.want);
  }
  EXPECT_EQ(mailAddresses(" a@b.example ;; c@d.example\t"),
            (std::vector<std::string>{"a@b.example", "c@d.example"}));
}

}  // namespace
}  // namespace host
