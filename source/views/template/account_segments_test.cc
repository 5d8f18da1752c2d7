// Which segment an account-segment ID names. Reading the segments through
// the host's segment view is exercised by the design views' own tests on
// the sample companies.
#include "template/account_segments.h"

#include <gtest/gtest.h>

#include <string>

namespace tmpl {
namespace {

TEST(AccountSegments, NumberOfAnId) {
  const struct {
    const char* id;  // six characters
    int number;
  } cases[] = {
      {"000001", 1}, {"000003", 3}, {"000010", 10}, {"1     ", 1}, {"  0004", 4}, {"000000", 0},
      {"000011", 0}, {"      ", 0}, {"00001A", 0},  {"0 0001", 0}, {"-00001", 0}, {"999999", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SegmentNumber(c.id), c.number) << c.id;
  }
  const char withNul[6] = {'0', '2', '\0', '\0', '\0', '\0'};
  EXPECT_EQ(SegmentNumber(withNul), 2);
}

}  // namespace
}  // namespace tmpl
