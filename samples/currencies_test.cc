// Rate lookup and the conversion of functional amounts into a source
// currency.
#include "currencies.h"

#include <gtest/gtest.h>

namespace host::samples {
namespace {

TEST(SampleRates, HomeToSourceRoundsHalfAwayFromZeroToCents) {
  struct Case {
    int64_t home;  // 3 decimals
    int64_t rate;  // 7 decimals
    int16_t oper;
    int64_t source;  // 3 decimals, whole cents
  } cases[] = {
      {135000, 13500000, 1, 100000},  // 135.00 / 1.35 = 100.00
      {-1350, 13500000, 1, -1000},    // -1.35 / 1.35 = -1.00
      {1000, 30000000, 1, 330},       // 1.00 / 3 = 0.333 -> 0.33
      {50, 20000000, 1, 30},          // 0.05 / 2 = 0.025 -> 0.03
      {-50, 20000000, 1, -30},        // -0.025 -> -0.03
      {100000, 6667000, 2, 66670},    // divide: 100.00 * 0.6667 = 66.67
      {0, 13500000, 1, 0},
  };
  for (const Case& c : cases) {
    Rate r{"CAD", "SP", "USD", 20240101, c.rate, c.oper};
    EXPECT_EQ(homeToSource(c.home, r), c.source) << c.home << " " << c.rate << " op " << c.oper;
  }
}

TEST(SampleRates, FindRateTakesTheLatestOnOrBeforeTheDate) {
  std::vector<Rate> all = rates({"USD", "CAD"}, 2024, 1);
  // SP rates are dated month ends: on 15 March the February rate applies.
  const Rate* r = findRate(all, "CAD", "SP", "USD", 20240315);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->date, 20240229);
  r = findRate(all, "CAD", "AV", "USD", 20240315);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->date, 20240301);
  EXPECT_EQ(findRate(all, "CAD", "SP", "USD", 20240130), nullptr);  // before the first
  EXPECT_EQ(findRate(all, "CAD", "SP", "JPY", 20241231), nullptr);  // no such pair
  EXPECT_NE(findRate(all, "USD", "SP", "JPY", 20241231), nullptr);
  // Both directions of a pair agree: their product is about 1.
  const Rate* a = findRate(all, "CAD", "SP", "USD", 20241231);
  const Rate* b = findRate(all, "USD", "SP", "CAD", 20241231);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(static_cast<double>(a->rate) * static_cast<double>(b->rate) / 1e14, 1.0, 1e-6);
}

}  // namespace
}  // namespace host::samples
