// The bytes of predefined values (field_value.h): each kind in a field of
// its type and width, and every value a field does not take refused; the
// refusal's message names view, field and value.
#include "design/field_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/decimal.h"
#include "host/message.h"
#include "host/table.h"

namespace qxdesign {
namespace {

// The packed bytes of `scaled` units in a decimal field of `size` bytes,
// made by the host's own packing.
std::string Packed(int64_t scaled, int size) {
  // The buffer starts zeroed at the field's full width, so the expected bytes have exactly the
  // length FieldValueBytes must give; a nonzero return from the host's packing is reported as a
  // failure instead of passing a wrong expectation along silently.
  std::string b(static_cast<size_t>(size), '\0');
  EXPECT_EQ(host::decFromScaled(b.data(), size, scaled), 0);
  return b;
}

// The value's own bytes in memory at its own width, the form expected for an integer field:
// Raw<int16_t>(-32768) gives two bytes, matching a field of size 2.
template <typename T>
std::string Raw(T x) {
  return std::string(reinterpret_cast<const char*>(&x), sizeof x);
}

TEST(FieldValueBytes, EachKindInAFieldOfItsTypeAndWidth) {
  const struct {
    const char* what;
    FieldValue value;
    uint16_t type;
    uint16_t size;
    std::string bytes;
  } cases[] = {
      {"text shorter than its field", Text("DESC", "Net"), host::kTypeText, 60, "Net"},
      {"text cut to its field", Text("COLID", "ABCD"), host::kTypeText, 3, "ABC"},
      {"int16", Num("SWACTV", -32768), host::kTypeInt16, 2, Raw<int16_t>(-32768)},
      {"int32", Num("CUSTCOL1", 16772332), host::kTypeInt32, 4, Raw<int32_t>(16772332)},
      {"decimal of three places (2.000)", Num("COLWIDTH", 2000), host::kTypeDecimal, 10,
       Packed(2000, 10)},
      {"negative decimal", Num("COLXPOS", -125), host::kTypeDecimal, 10, Packed(-125, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting `out` non-empty shows that a successful call replaces its content rather than
    // appending to it.
    std::string out = "left over";
    ASSERT_TRUE(FieldValueBytes(c.value, c.type, c.size, &out));
    EXPECT_EQ(out, c.bytes);
  }
}

// Each case misses by one rule: 32768 is one past the int16 range, INT32_MIN - 1 one below the
// int32 range, a 4-byte int16 field has the wrong width, and a date field is a type the function
// does not write.
TEST(FieldValueBytes, AValueItsFieldDoesNotTakeIsRefused) {
  const struct {
    const char* what;
    FieldValue value;
    uint16_t type;
    uint16_t size;
  } cases[] = {
      {"number into text", Num("DESC", 1), host::kTypeText, 60},
      {"text into a number", Text("SWACTV", "1"), host::kTypeInt16, 2},
      {"int16 too large", Num("SWACTV", 32768), host::kTypeInt16, 2},
      {"int32 too small", Num("CUSTCOL1", int64_t{INT32_MIN} - 1), host::kTypeInt32, 4},
      {"int16 of another width", Num("SWACTV", 1), host::kTypeInt16, 4},
      {"decimal too large for two bytes", Num("COLWIDTH", 1000), host::kTypeDecimal, 2},
      {"a date", Num("DATEINAC", 20251231), host::kTypeDate, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The refusal must also empty `out`, so a caller never keeps bytes left from earlier.
    std::string out = "left over";
    EXPECT_FALSE(FieldValueBytes(c.value, c.type, c.size, &out));
    EXPECT_EQ(out, "");
  }
}

TEST(FieldValueBytes, TheRefusalNamesViewFieldAndValue) {
  // The refusal is posted as a message to a session, so the test needs an open one; an id of 0
  // means none was opened.
  const host::SessionId s = host::sessionOpen("ADMIN", "SAMINC");
  ASSERT_NE(s, 0u);
  EXPECT_EQ(RefusedPredefinedValue(s, "QX0120", Num("COLWIDTH", 2000)), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(RefusedPredefinedValue(s, "QX0121", Text("COLID", "ABCD")), host::HOST_BAD_ARGUMENT);
  // Exactly two messages shows that each refusal posts one, in call order.
  const auto msgs = host::msgAll(s);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].number, kMsgPredefinedValue);
  EXPECT_EQ(msgs[0].severity, 3);
  EXPECT_EQ(msgs[0].text,
            "Predefined records of view QX0120 cannot be written: field COLWIDTH does not take"
            " the value 2000.");
  // A text value is quoted in the message, a number is not.
  EXPECT_EQ(msgs[1].text,
            "Predefined records of view QX0121 cannot be written: field COLID does not take the"
            " value \"ABCD\".");
  host::sessionClose(s);
}

}  // namespace
}  // namespace qxdesign
