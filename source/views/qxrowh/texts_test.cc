// The messages of the row set commands and checks exist with their
// arguments.
#include <gtest/gtest.h>

#include <string>

#include "design/row_refs.h"
#include "host/text.h"

namespace qxrowh {

using namespace qxdesign::rowd;  // the rows of a set and their order
namespace {

// Counts each "%s" by testing every character with the one after it; the bound i + 1 < s.size()
// keeps s[i + 1] in range, so an empty or one-character text gives 0. Example: "Row %s refers to
// %s." gives 2.
size_t Slots(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '%' && s[i + 1] == 's') ++n;
  return n;
}

TEST(RowSetTexts, MessagesExistWithTheirArguments) {
  const struct {
    uint16_t text;
    size_t args;
  } cases[] = {
      {kTextCircular, 0},         {kTextStartNegative, 0},
      {kTextIncrementZero, 0},    {kTextIncrementNegative, 0},
      {kTextRangeFromBlank, 1},   {kTextRangeToBlank, 1},
      {kTextRangeEndMissing, 2},  {kTextRangeEndType, 2},
      {kTextRenumberDangling, 2}, {kTextRenumberFormulaLong, 1},
      {kTextRenumberIdLong, 1},
  };
  // Each message must exist under kAppQX, start with the common prefix and have exactly as many %s
  // slots as the arguments its callers pass.
  for (const auto& c : cases) {
    const std::string t = host::textGet(host::kAppQX, c.text);
    // rfind from position 0 can only match at the start, so 0 means the text begins with the
    // prefix.
    EXPECT_EQ(t.rfind("Invalid Input. ", 0), 0u) << c.text << ": " << t;
    EXPECT_EQ(Slots(t), c.args) << c.text;
  }
  // The circular-reference message is also compared word for word.
  EXPECT_EQ(host::textGet(host::kAppQX, kTextCircular),
            "Invalid Input. There are one or more circular references where a calculation "
            "refers to it's own row either directly or indirectly.");
}

}  // namespace
}  // namespace qxrowh
