// The fiscal-set field a column reads, and the numbers each period code
// takes, against the shared period arithmetic.
#include "column_amount.h"

#include <gtest/gtest.h>

#include "host/fiscal_periods.h"

namespace qxcold {
namespace {

TEST(ColumnAmount, FieldNumbers) {
  struct Case {
    int function, code, number;
    int32_t field;
  };
  const Case cases[] = {
      {1, 1, 0, 1100},  {2, 20, 3, 3003}, {8, 60, 99, 7099}, {5, 21, 0, 3100},
      {2, 24, 4, 3404}, {2, 31, 2, 4102}, {2, 20, 13, 3013},  // 13 periods at most
      {0, 1, 0, 0},     {9, 20, 3, 0},    {10, 1, 0, 0},     {-1, 1, 0, 0},
      {2, 0, 0, 0},     {2, 61, 0, 0},    {2, 20, 14, 0},    {2, 20, 0, 0},
      {2, 24, 5, 0},    {2, 21, 100, 0},  {2, 21, -1, 0},    {2, 18, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(coldAmountField(c.function, c.code, c.number), c.field)
        << c.function << " " << c.code << " " << c.number;
}

// A code takes a number exactly when the range it names depends on it,
// for every report period of a twelve-period year; a period number runs
// up to the year's periods.
TEST(ColumnAmount, NumberRangesFollowThePeriodTable) {
  const host::CalendarShape twelve{12, 0};
  for (int code = 1; code <= 60; ++code) {
    SCOPED_TRACE(code);
    int low = -1, high = -1;
    ASSERT_TRUE(coldPeriodNumberRange(code, 12, &low, &high));
    bool varies = false;
    for (int p = 1; p <= 12 && !varies; ++p) {
      const host::PeriodRange base = host::periodCodeRange(twelve, code, 1, p, 2025);
      for (int n = 0; n <= 4 && !varies; ++n) {
        const host::PeriodRange r = host::periodCodeRange(twelve, code, n, p, 2025);
        varies = r.start != base.start || r.end != base.end || r.startYear != base.startYear;
      }
    }
    EXPECT_EQ(varies, high > 0);
    if (host::periodCodeNumber(code) == host::PeriodNumber::kPeriod) {
      EXPECT_EQ(low, 1);
      EXPECT_EQ(high, 12);
    }
  }
  int low = 0, high = 0;
  EXPECT_FALSE(coldPeriodNumberRange(0, 12, &low, &high));
  EXPECT_FALSE(coldPeriodNumberRange(61, 12, &low, &high));
  ASSERT_TRUE(coldPeriodNumberRange(20, 13, &low, &high));
  EXPECT_EQ(high, 13);
}

}  // namespace
}  // namespace qxcold
