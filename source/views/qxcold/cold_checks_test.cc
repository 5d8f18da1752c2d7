// QX0121 through the runtime: column codes and column references are
// checked on every put.
#include "cold_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "cold_testing.h"
#include "qxcold_view.h"

namespace qxcold {
namespace {

using ColdChecksTest = testing::ColdViewTest;

// Puts each code and checks whether it was accepted, what is stored, and that a refusal keeps the
// old value and posts a message.
TEST_F(ColdChecksTest, ColumnCodesAndReferences) {
  struct Case {
    int32_t field;
    const char* value;
    bool accepted;
    // The three stored bytes, padded with blanks; for example, "cu" is kept as "CU ".
    const char* stored;  // when accepted
  };
  const int32_t kColFrom = 66, kHdrTo10 = 22;
  // COLID refuses blanks, "CV" and digits, while the references also accept a blank. The "ZZZ"
  // case holds three characters, one more than any accepted code.
  const Case cases[] = {
      {kColId, "A", true, "A  "}, {kColId, "CU", true, "CU "},  {kColId, "cu", true, "CU "},
      {kColId, "CV", false, ""},  {kColId, "ZZ", false, ""},    {kColId, "", false, ""},
      {kColId, "A1", false, ""},  {kCol1, "", true, "   "},     {kCol1, "AB", true, "AB "},
      {kCol1, "ZZZ", false, ""},  {kColFrom, "DA", false, ""},  {kColPer2, "B", true, "B  "},
      {kHdrTo1, "CV", false, ""}, {kHdrTo10, "Z", true, "Z  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " '" + c.value + "'");
    host::msgClear(session_);
    // The value before the put, to show that a refusal leaves it unchanged.
    char before[3];
    ASSERT_EQ(host::viewGet(rvh_, view_, c.field, before, 3), 0);
    // The put is made with verify false, and the checks still run.
    const host::Status s = host::viewPut(rvh_, view_, c.field, c.value,
                                         static_cast<int32_t>(std::string(c.value).size()), false);
    char after[3];
    ASSERT_EQ(host::viewGet(rvh_, view_, c.field, after, 3), 0);
    if (c.accepted) {
      EXPECT_EQ(s, 0);
      EXPECT_EQ(std::string(after, 3), c.stored);
    } else {
      EXPECT_NE(s, 0);
      EXPECT_EQ(std::string(after, 3), std::string(before, 3)) << "a refused value is not kept";
      EXPECT_FALSE(host::msgAll(session_).empty());
    }
  }
}

// A company without a profile has no calendar yet: a period number runs to
// 13, the longest year, instead of failing the check.
TEST_F(ColdChecksTest, PeriodNumbersWithoutACompanyProfile) {
  // Puts a two-byte number into `field`, with `verify` passed through.
  auto put = [&](int32_t field, int16_t value, bool verify) {
    return host::viewPut(rvh_, view_, field, &value, sizeof value, verify);
  };
  // FUNCTION 2 makes this a column of amounts, so FIELDHASH is judged.
  ASSERT_EQ(put(kFunction, 2, false), 0);
  ASSERT_EQ(put(kFieldName, 20, false), 0);
  host::msgClear(session_);
  // With no company profile, 13, the last period of the longest year, is accepted without a
  // message.
  EXPECT_EQ(put(kFieldHash, 13, true), 0);
  EXPECT_TRUE(host::msgAll(session_).empty());
  // 14 is refused, with exactly one message giving the number, the code and the range 1-13.
  EXPECT_EQ(put(kFieldHash, 14, true), host::VIEW_CHECK_FAILED);
  const auto messages = host::msgAll(session_);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "Invalid input. Period Number 14 does not fit period code 20. It must be in the range "
            "1-13.");
}

}  // namespace
}  // namespace qxcold
