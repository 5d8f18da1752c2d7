// Stored values and key parts as a line of text shows them.
#include "host/value_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/decimal.h"
#include "host/table.h"

namespace host {
namespace {

std::vector<unsigned char> Bytes(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  return {b, b + n};
}

std::vector<unsigned char> Packed(int size, int dec, const char* text) {
  std::vector<unsigned char> v(static_cast<size_t>(size));
  EXPECT_EQ(decFromText(v.data(), size, dec, text), 0) << text;
  return v;
}

TEST(ValueText, EachTypeShowsAsStored) {
  const int16_t small = -7;
  const int32_t large = 123456789;
  const int16_t flag = 1;
  struct Case {
    const char* what;
    std::vector<unsigned char> raw;
    uint16_t type;
    std::string value, keyPart;
  };
  const Case cases[] = {
      {"int16", Bytes(&small, 2), kTypeInt16, "-7", "-7"},
      {"int32", Bytes(&large, 4), kTypeInt32, "123456789", "123456789"},
      {"bool", Bytes(&flag, 2), kTypeBool, "1", "1"},
      {"text, trailing blanks", Bytes("CYPYV   ", 8), kTypeText, "\"CYPYV\"", "CYPYV"},
      {"text ended by a NUL", Bytes("AB\0CD", 5), kTypeText, "\"AB\"", "AB"},
      {"blank text", Bytes("    ", 4), kTypeText, "\"\"", ""},
      // A record's text is Latin-1: shown as UTF-8, its controls escaped,
      // so that a line naming it stays one line of text.
      {"text with a line feed", Bytes("A\nB ", 4), kTypeText, "\"A\\x0AB\"", "A\\x0AB"},
      {"text with a C1 control and a backslash", Bytes("\x85\\", 2), kTypeText,
       "\"\\xC2\\x85\\\\\"", "\\xC2\\x85\\\\"},
      {"Latin-1 text", Bytes("Caf\xe9", 4), kTypeText, "\"Caf\xc3\xa9\"", "Caf\xc3\xa9"},
      {"decimal, its scaled integer", Packed(10, 3, "-12.345"), kTypeDecimal, "-12345", "-12345"},
      {"date", Packed(5, 0, "20251231"), kTypeDate, "20251231", "20251231"},
      {"bytes in hex", Bytes("\x0a\x1b", 2), kTypeBytes, "0x0A1B", "0x0A1B"},
      {"an int16 of the wrong size", Bytes(&large, 4), kTypeInt16, "0x15CD5B07", "0x15CD5B07"},
      {"a decimal that does not read", Bytes("\xff\xff", 2), kTypeDecimal, "0xFFFF", "0xFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fieldValueText(c.raw.data(), c.raw.size(), c.type), c.value);
    EXPECT_EQ(keyPartText(c.raw.data(), c.raw.size(), c.type), c.keyPart);
  }
}

// A text of the database (UTF-8) as a line shows it: trimmed, quoted and
// escaped, never cut; a byte that is no UTF-8 in hex.
TEST(ValueText, UnicodeTextShowsEscapedWhole) {
  const std::string long_text = std::string(300, 'x') + "\r";
  struct Case {
    std::string text, quoted;
  } const cases[] = {
      {"CYPYV  ", "\"CYPYV\""},
      {"caf\xc3\xa9\x01", "\"caf\xc3\xa9\\x01\""},
      {"a\xff"
       "b",
       "\"a\\xFFb\""},
      {"a\x7f\\b", "\"a\\x7F\\\\b\""},
      {long_text, "\"" + std::string(300, 'x') + "\\x0D\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(quotedText(c.text), c.quoted);
    EXPECT_EQ(keyText(c.text), c.quoted.substr(1, c.quoted.size() - 2));
  }
}

// A text longer than a line can show whole (a formula of thousands of
// brackets) shows its beginning and its end and says how long it is, or
// the part around its first control character, so that the line naming it
// still says what is wrong within a message's 2,047 characters.
TEST(ValueText, ALongTextShowsItsEndsAndItsLength) {
  const std::string brackets = std::string(5000, '(') + "{COLA}" + std::string(5000, ')');
  const std::string head(kStoredShownHead, '('), tail(kStoredShownTail, ')');
  EXPECT_EQ(quotedText(brackets), "\"" + head + "..." + tail + "\" (10006 characters)");
  EXPECT_EQ(keyText(brackets), head + "..." + tail);
  // At the edge a text still shows whole.
  const std::string edge(kStoredShownWhole, 'x');
  EXPECT_EQ(quotedText(edge), "\"" + edge + "\"");
  // A control character far inside is shown, with the text around it.
  const std::string hidden = std::string(600, 'a') + "\n" + std::string(600, 'b');
  const std::string shown = quotedText(hidden);
  EXPECT_NE(shown.find("a\\x0Ab"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\" (1201 characters)"), std::string::npos) << shown;
  EXPECT_LT(shown.size(), kStoredShownAround + 40) << shown;
}

}  // namespace
}  // namespace host
