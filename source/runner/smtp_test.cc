// The parts of an e-mail the runner checks and builds without a server:
// addresses, the checks before connecting, the encoded subject. Sending is
// tested against a real server (tests/runner/mail_test.py).
#include <gtest/gtest.h>

#include <string>

#include "host/value_text.h"
#include "smtp.h"

namespace runner {
namespace {

// Decodes standard base64 up to the first '='. Each digit adds 6 bits, and once 8 or more are
// held, the top 8 come out as a byte. For example, "QQ==" gives 16, then 16<<6|16 = 1040 with 12
// bits held; 1040>>4 is 65, 'A', and '=' ends the loop. Bits shifted out of the 32 do no harm,
// because only the lowest n+8 are read.
std::string DecodeBase64(const std::string& in) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int n = 0;
  for (char c : in) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<uint32_t>(kDigits.find(c));
    n += 6;
    if (n >= 8) {
      n -= 8;
      out += static_cast<char>((bits >> n) & 0xFF);
    }
  }
  return out;
}

// Checks that a plain ASCII subject comes back unchanged, while a non-ASCII one becomes several
// encoded words that decode back to it.
TEST(EncodeSubject, AsciiStaysNonAsciiBecomesShortWholeWords) {
  EXPECT_EQ(encodeSubject("Sample Inc. Month-end - Period 12, 2025"),
            "Sample Inc. Month-end - Period 12, 2025");
  std::string subject;
  // Forty repeats make the subject long enough that it cannot fit one 75-character word, which is
  // why more than 5 words are expected below.
  for (int i = 0; i < 40; ++i) subject += "Période é€ ";  // 2- and 3-byte characters
  const std::string encoded = encodeSubject(subject);
  std::string decoded;
  size_t from = 0;
  int words = 0;
  // Walks the blank-separated encoded words; each must be wrapped in "=?UTF-8?B?" and "?=".
  while (from < encoded.size()) {
    size_t end = encoded.find(' ', from);
    if (end == std::string::npos) end = encoded.size();
    const std::string word = encoded.substr(from, end - from);
    SCOPED_TRACE(word);
    EXPECT_LE(word.size(), 75u);
    ASSERT_EQ(word.rfind("=?UTF-8?B?", 0), 0u);
    ASSERT_EQ(word.substr(word.size() - 2), "?=");
    // The prefix "=?UTF-8?B?" is 10 characters and with "?=" the wrapping is 12, so this takes
    // just the base64 payload.
    const std::string text = DecodeBase64(word.substr(10, word.size() - 12));
    // Each word holds whole characters: it is UTF-8 by itself.
    EXPECT_TRUE(host::utf8Valid(text));
    decoded += text;
    ++words;
    from = end + 1;
  }
  EXPECT_GT(words, 5);
  // The decoded payloads joined with nothing between them give the subject back, so the blanks
  // between words carry no text.
  EXPECT_EQ(decoded, subject);
}

// A long subject goes out folded: every header line at most 78
// characters, unfolding gives the header value back, and encoded words
// stay whole (each at most 75 characters).
TEST(FoldHeader, LongSubjectsFoldIntoShortLines) {
  // Three 3000-character subjects: plain words (with a double blank), one word with no blank to
  // fold at, and accented text that must be encoded; "Short" needs no folding.
  std::string words, oneWord, accents;
  while (words.size() < 3000) words += "Statement  of the month ";
  oneWord.assign(3000, 'x');
  while (accents.size() < 3000) accents += "Période é€ ";
  for (const std::string& subject : {words, oneWord, accents, std::string("Short")}) {
    SCOPED_TRACE(subject.substr(0, 20));
    const std::string value = encodeSubject(subject);
    const std::string header = foldHeader("Subject", value);
    size_t from = 0;
    std::string unfolded;
    for (;;) {
      const size_t end = header.find("\r\n", from);
      // With no CRLF left, substr(from, npos) takes the rest of the header as the last line.
      const std::string line = header.substr(from, end == std::string::npos ? end : end - from);
      EXPECT_LE(line.size(), 78u) << line;
      EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << "a blank line";
      EXPECT_EQ(line.find('\n'), std::string::npos);
      if (from > 0) {
        EXPECT_EQ(line[0], ' ') << "a continuation line starts with a blank";
      }
      // Only the CRLF is dropped, so each continuation line keeps its leading blank; unfolding
      // must then give "Subject: " plus the value exactly.
      unfolded += line;
      if (end == std::string::npos) break;
      // Skips the two characters of CRLF.
      from = end + 2;
    }
    EXPECT_EQ(unfolded, "Subject: " + value);
    if (subject == words) {
      EXPECT_EQ(value, subject) << "plain words stay plain";
    } else if (subject != "Short") {
      EXPECT_EQ(value.rfind("=?UTF-8?B?", 0), 0u);
    }
  }
}

// Addresses are split at ';' with blanks trimmed, and empty pieces are dropped, so a list of only
// separators yields nothing.
TEST(SplitAddresses, Cases) {
  EXPECT_EQ(splitAddresses("a@x.example; b@y.example;;  c@z.example ;"),
            (std::vector<std::string>{"a@x.example", "b@y.example", "c@z.example"}));
  EXPECT_TRUE(splitAddresses("").empty());
  EXPECT_TRUE(splitAddresses(" ; ").empty());
}

// Only a bare ASCII address with one '@' and text on both sides passes; display names, line
// breaks, blanks, commas and non-ASCII are refused.
TEST(PlainAddress, Cases) {
  struct Case {
    const char* address;
    bool ok;
  } const kCases[] = {
      {"cfo@saminc.example", true},
      {"first.last+tag@sub.example.com", true},
      {"", false},
      {"no-at-sign", false},
      {"@example.com", false},
      {"a@", false},
      {"a@b@c", false},
      {"Ann <a@b.example>", false},
      {"a@b.example\r\nRCPT TO:<x@evil.example>", false},
      {"a b@c.example", false},
      {"a,b@c.example", false},
      {"é@c.example", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.address);
    std::string why;
    // The reason is printed on a mismatch so a failing case shows what the check said.
    EXPECT_EQ(plainAddress(c.address, &why), c.ok) << why;
  }
}

// A long address or server name is refused showing the character the
// refusal is about, escaped.
TEST(PlainAddress, ALongAddressShowsWhatItIsRefusedFor) {
  // A 60-character local part makes the address long, so each case checks that the reason still
  // shows the offending character (a CR LF as \x0D\x0A) with what surrounds it.
  const std::string name(60, 'a');
  struct Case {
    std::string address;
    const char* shown;
  } const kCases[] = {
      {name + "@example.com\r\nRCPT TO:<x@evil.example>", "m\\x0D\\x0A"},
      {name + "@exam ple.com", "m ple"},
      {name + "@example.com;b@c.example", "m;b@"},
      {name + "@example.com@x", "m@x\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shown);
    std::string why;
    EXPECT_FALSE(plainAddress(c.address, &why));
    EXPECT_NE(why.find(c.shown), std::string::npos) << why;
  }
  // A server name holding an escape sequence must be refused by checkMail, with the ESC shown
  // escaped as \x1B.
  SmtpSettings smtp;
  smtp.host = std::string(60, 'h') + ".example\x1B[2J";
  smtp.port = 587;
  Mail mail;
  mail.from = mail.to = "cfo@saminc.example";
  std::string why;
  EXPECT_FALSE(checkMail(smtp, mail, &why));
  EXPECT_NE(why.find("e\\x1B[2J\" is no host name"), std::string::npos) << why;
}

TEST(CheckMail, RefusalsBeforeConnecting) {
  SmtpSettings good;
  good.host = "smtp.saminc.example";
  good.port = 587;
  Mail mail;
  mail.from = "statements@saminc.example";
  mail.to = "cfo@saminc.example";
  mail.subject = "Statements";
  mail.body = "Body";
  std::string why;
  // The unchanged settings and message must pass first, so each refusal below is due to its one
  // change.
  ASSERT_TRUE(checkMail(good, mail, &why)) << why;
  struct Case {
    const char* name;
    SmtpSettings smtp;
    Mail mail;
    const char* why;
  };
  // Both helpers copy the passing settings or message and apply one change, leaving the originals
  // untouched for the next case.
  auto smtp = [&](auto change) {
    SmtpSettings s = good;
    change(s);
    return s;
  };
  auto message = [&](auto change) {
    Mail m = mail;
    change(m);
    return m;
  };
  const Case kCases[] = {
      {"no host", smtp([](SmtpSettings& s) { s.host = ""; }), mail, "no SMTP server"},
      {"host with a path", smtp([](SmtpSettings& s) { s.host = "evil/x"; }), mail,
       "is no host name"},
      {"port 0", smtp([](SmtpSettings& s) { s.port = 0; }), mail, "is no port"},
      {"port too high", smtp([](SmtpSettings& s) { s.port = 70000; }), mail, "is no port"},
      {"user with a line break", smtp([](SmtpSettings& s) { s.user = "u\r\nQUIT"; }), mail,
       "line break"},
      {"no sender", good, message([](Mail& m) { m.from = ""; }), "no sender"},
      {"no recipient", good, message([](Mail& m) { m.to = " ; "; }), "no recipient"},
      {"subject with LF", good, message([](Mail& m) { m.subject = "a\nBcc: x@evil.example"; }),
       "subject holds a line break"},
      {"body not UTF-8", good, message([](Mail& m) { m.body = "\xC3("; }), "not UTF-8"},
      {"missing attachment", good,
       message([](Mail& m) { m.attachments = {"/nonexistent/report.PDF"}; }), "cannot be read"},
  };
  // The same reason string is reused; each case checks only that the refusal holds its expected
  // fragment.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(checkMail(c.smtp, c.mail, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace runner
