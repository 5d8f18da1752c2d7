// The conversions between the records' Latin-1 and the programs' UTF-8,
// and a long value cut around what its message is about.
#include <gtest/gtest.h>

#include <string>

#include "host/value_text.h"

namespace host::testing {
namespace {

// The conversions between the records' Latin-1 and the programs' UTF-8.
TEST(TextEncoding, Latin1AndUtf8ConvertBothWaysAndRefuseTheRest) {
  struct Case {
    const char* utf8;
    const char* latin1;  // nullptr: refused
    const char* refused;
  };
  const Case cases[] = {
      {"plain", "plain", ""},
      {"Ünïcødé",
       "\xDC"
       "n"
       "\xEF"
       "c"
       "\xF8"
       "d"
       "\xE9",
       ""},
      {"\xC3\xBF\xC2\xA0", "\xFF\xA0", ""},                    // ÿ, no-break space
      {"a \xE2\x82\xAC", nullptr, "'\xE2\x82\xAC' (U+20AC)"},  // €
      {"\xF0\x9F\x98\x80", nullptr, "'\xF0\x9F\x98\x80' (U+1F600)"},
      {"\xDC", nullptr, "byte \\xDC (no UTF-8 text)"},          // Latin-1 passed as UTF-8
      {"\xC0\xAF", nullptr, "byte \\xC0 (no UTF-8 text)"},      // overlong '/'
      {"\xED\xA0\x80", nullptr, "byte \\xED (no UTF-8 text)"},  // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string latin1 = "kept", refused;
    const Status st = utf8ToLatin1(c.utf8, &latin1, &refused);
    if (c.latin1 == nullptr) {
      EXPECT_EQ(st, HOST_BAD_ARGUMENT);
      EXPECT_EQ(latin1, "kept");
      EXPECT_EQ(refused, c.refused);
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(latin1, c.latin1);
      EXPECT_EQ(latin1ToUtf8(latin1), c.utf8);
    }
  }
  EXPECT_EQ(shownValue(std::string(41, 'x')), std::string(40, 'x') + "...");
  EXPECT_EQ(shownValue(std::string(40, 'x')), std::string(40, 'x'));
  // Cut by characters, never inside one.
  std::string e;
  for (int i = 0; i < 41; ++i) e += "\xC3\xA9";
  EXPECT_EQ(shownValue(e), e.substr(0, 80) + "...");
}

// A long value is cut around what the message is about: its first control
// character or byte that is no UTF-8 (shownValue), or the byte a refusal
// names (shownAround); "..." marks each end that is cut, never a
// character cut in two.
TEST(ShownValue, ALongValueKeepsWhatTheMessageIsAbout) {
  const std::string x50(50, 'x'), y50(50, 'y');
  std::string e8;  // eight two-byte characters
  for (int i = 0; i < 8; ++i) e8 += "\xC3\xA9";
  struct Case {
    const char* what;
    std::string shown;
    std::string want;
  } const kCases[] = {
      {"a control at the end", shownValue(x50 + "\x1B"), "..." + std::string(39, 'x') + "\\x1B"},
      {"a C1 control in the middle", shownValue(x50 + "\xC2\x85" + y50, 10),
       "...xxxxx\\xC2\\x85yyyy..."},
      {"a byte that is no UTF-8", shownValue(x50 + "\xFF" + y50, 4), "...xx\\xFFy..."},
      {"a control within the first characters", shownValue("\t" + x50, 4), "\\x09xxx..."},
      {"only the first control counts", shownValue(x50 + "\n" + y50 + "\r", 6), "...xxx\\x0Ayy..."},
      {"no control: the start", shownValue(x50 + y50, 4), "xxxx..."},
      {"around a byte", shownAround(x50 + "/" + y50, 50, 6), "...xxx/yy..."},
      {"around the first byte", shownAround(x50, 0, 4), "xxxx..."},
      {"around the last byte", shownAround(x50 + "/", 50, 4), "...xxx/"},
      {"past the end: the end", shownAround(x50 + "z", 1000, 3), "...xxz"},
      {"short: whole", shownAround("a/b", 1, 40), "a/b"},
      {"by characters", shownAround(e8 + "/" + e8, 16, 3), "...\xC3\xA9/\xC3\xA9..."},
      {"a backslash doubled", shownAround(x50 + "\\" + y50, 50, 3), "...x\\\\y..."},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.shown, c.want) << c.what;
}

}  // namespace
}  // namespace host::testing
