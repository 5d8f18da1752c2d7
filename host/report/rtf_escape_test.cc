// Text as the RTF writer puts it: what RTF reserves escaped, every
// character beyond ASCII as one a reader reads back as it was typed.
#include <gtest/gtest.h>

#include "writers.h"

namespace host::report {
namespace {

TEST(RtfText, EscapesEveryCharacterAReaderWouldTakeForAnother) {
  const struct {
    const char* text;
    const char* rtf;
  } cases[] = {
      {"Zürich {a\\b}", "Z\\'fcrich \\{a\\\\b\\}"},  // Latin-1, and what RTF reserves
      {"€5", "\\u8364?5"},                           // beyond Latin-1
      {"\xC2\x85", "\\u133?"},         // a C1 control: \'85 would be the code page's ellipsis
      {"a\x01z\x7f", "a\\'01z\\'7f"},  // control characters, as they are
      {"a\tb\nc", "a b c"},            // tab and line end print as a blank
      {"\xEF\xBF\xBD", "\\u-3?"},      // U+FFFD: a unit past 0x7FFF is signed
      // Beyond U+FFFF: the two surrogates of its UTF-16 form.
      {"x\xF0\x9F\x98\x80y", "x\\u-10179?\\u-8704?y"},  // U+1F600
      {"\xF4\x8F\xBF\xBF", "\\u-9217?\\u-8193?"},       // U+10FFFF
      {"\xF0\x90\x80\x80", "\\u-10240?\\u-9216?"},      // U+10000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rtfEscape(c.text), c.rtf);
  }
}

}  // namespace
}  // namespace host::report
