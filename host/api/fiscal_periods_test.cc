// The period-code table against the calendar edge cases, and the amount
// kinds of the codes that share one range.
#include "host/fiscal_periods.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Twelve periods; thirteen with q4 set; thirteen with q4 unset. The last two show the quarter 4
// spill to period 13 and the lookups that leave their output untouched.
const CalendarShape k12{12, 0};
const CalendarShape k13q4{13, 4};
const CalendarShape k13none{13, 0};

TEST(FiscalPeriods, StepBackWrapsTheYear) {
  // Each case steps (year, x) back n in a cycle of m and expects (year2, x2). Period 3 back 27
  // loses two whole years plus three periods, which ends on 12 of 2021.
  struct Case {
    int year, x, n, m, year2, x2;
  } cases[] = {
      {2024, 2, 3, 12, 2023, 11},  // period 2 back 3 -> 11 of the previous year
      {2024, 1, 4, 4, 2023, 1},    // quarter 1 back 4 -> quarter 1 a year earlier
      {2024, 5, 0, 12, 2024, 5},  {2024, 3, 27, 12, 2021, 12},
      {2024, 2, 1, 2, 2024, 1},   {2024, 7, 1, 0, 2024, 7},  // no cycle: unchanged
  };
  for (const Case& c : cases) {
    int y = c.year, x = c.x;
    stepBack(&y, &x, c.n, c.m);
    EXPECT_EQ(y, c.year2) << c.x << " back " << c.n;
    EXPECT_EQ(x, c.x2) << c.x << " back " << c.n;
  }
}

TEST(FiscalPeriods, QuarterAndHalfOfPeriod) {
  // Indexed by p from 0 to 13. Period 0 counts as the first position, and 13 lies in the last
  // quarter and half at their last position.
  const int quarter[] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
  const int half[] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
  const int inQ[] = {1, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 3};
  const int inH[] = {1, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 6};
  for (int p = 0; p <= 13; ++p) {
    EXPECT_EQ(quarterOfPeriod(k12, p), quarter[p]) << p;
    EXPECT_EQ(halfOfPeriod(k12, p), half[p]) << p;
    EXPECT_EQ(positionInQuarter(k12, p), inQ[p]) << p;
    EXPECT_EQ(positionInHalf(k12, p), inH[p]) << p;
  }
  EXPECT_EQ(quarterOfPeriod(k12, -1), 4);
  EXPECT_EQ(halfOfPeriod(k12, -1), 2);
  EXPECT_EQ(positionInQuarter(k12, -1), 3);
  // The expected 99 is the no-period value: the k13q4 lines get it from a shape without quarters,
  // and it passes through unchanged when given as p.
  EXPECT_EQ(quarterOfPeriod(k12, 99), 99);
  EXPECT_EQ(quarterOfPeriod(k13q4, 5), 99);
  EXPECT_EQ(halfOfPeriod(k13q4, 5), 99);
}

// Each case is run for the year 2024. The range it expects is start..end, with the year of each
// end.
struct RangeCase {
  const char* what;
  CalendarShape shape;
  int code, n, p;
  int start, end, startYear, endYear;
};

TEST(FiscalPeriods, PeriodCodeRanges) {
  // Code 27 with n = 2 in period 6 counts back to 4, then two more to 2. Code 24 in k13q4 ends
  // quarter 4 at 13, and k13none leaves both ends at p = 5.
  const RangeCase cases[] = {
      {"18 in period 1", k12, 18, 0, 1, 1, 1, 2024, 2024},
      {"19 in period 1: period 12 of the year before", k12, 19, 0, 1, 12, 12, 2023, 2023},
      {"38 in period 4: the last twelve periods", k12, 38, 0, 4, 5, 4, 2023, 2024},
      {"28 n=1 in period 3: previous quarter", k12, 28, 1, 3, 10, 12, 2023, 2023},
      {"27 n=2 in period 6", k12, 27, 2, 6, 2, 4, 2024, 2024},
      {"26 in period 1: three periods over the year end", k12, 26, 0, 1, 11, 1, 2023, 2024},
      {"1 year to date", k12, 1, 0, 3, 1, 3, 2024, 2024},
      {"2 to the period before", k12, 2, 0, 3, 1, 2, 2024, 2024},
      {"5 to the end of the quarter", k12, 5, 0, 5, 1, 6, 2024, 2024},
      {"8 same position in quarter 2", k12, 8, 2, 5, 1, 5, 2024, 2024},
      {"13 same position in half-year 2", k12, 13, 2, 3, 1, 9, 2024, 2024},
      {"15 the whole year", k12, 15, 0, 3, 1, 12, 2024, 2024},
      {"17 opening balance", k12, 17, 0, 3, 0, 0, 2024, 2024},
      {"22 current quarter", k12, 22, 0, 8, 7, 9, 2024, 2024},
      {"35 n=1 previous half-year", k12, 35, 1, 3, 7, 12, 2023, 2023},
      {"40 adjustment period", k12, 40, 0, 3, 14, 14, 2024, 2024},
      {"41 periods 1 to 15", k12, 41, 0, 3, 1, 15, 2024, 2024},
      {"49 quarter to date", k12, 49, 0, 8, 7, 8, 2024, 2024},
      {"99 code outside 1..60", k12, 99, 0, 7, 7, 7, 2024, 2024},
      {"13 periods: 24 n=4", k13q4, 24, 4, 5, 10, 13, 2024, 2024},
      {"13 periods: 31 n=2", k13q4, 31, 2, 5, 7, 13, 2024, 2024},
      {"13 periods: 22 has no quarter", k13q4, 22, 0, 5, 99, 99, 2024, 2024},
      {"13 periods: 15 whole year", k13q4, 15, 0, 5, 1, 13, 2024, 2024},
      {"13 periods, Q4 unset: 24 keeps p", k13none, 24, 4, 5, 5, 5, 2024, 2024},
  };
  for (const RangeCase& c : cases) {
    const PeriodRange r = periodCodeRange(c.shape, c.code, c.n, c.p, 2024);
    EXPECT_EQ(r.start, c.start) << c.what;
    EXPECT_EQ(r.end, c.end) << c.what;
    EXPECT_EQ(r.startYear, c.startYear) << c.what;
    EXPECT_EQ(r.endYear, c.endYear) << c.what;
  }
  // A thirteen-period shape has no quarter. In k12, code 18 in period 1 lies in quarter 1 and half
  // 1, taken from the end period.
  EXPECT_EQ(periodCodeRange(k13q4, 18, 0, 5, 2024).quarter, 99);
  const PeriodRange first = periodCodeRange(k12, 18, 0, 1, 2024);
  EXPECT_EQ(first.quarter, 1);
  EXPECT_EQ(first.half, 1);
}

// Codes 1, 16, 37, 43, 46, 55, 57 and 59 share the range 1..p; their kinds
// tell them apart.
TEST(FiscalPeriods, KindsOfCodesSharingARange) {
  // The expected kind of each code: the shared-range ones, the edges of each kind's span, and
  // codes just outside those spans.
  struct {
    int code;
    AmountKind kind;
  } cases[] = {
      {1, AmountKind::kBalance},         {15, AmountKind::kBalance},
      {16, AmountKind::kNetChange},      {17, AmountKind::kOpening},
      {18, AmountKind::kNetChange},      {42, AmountKind::kNetChange},
      {37, AmountKind::kNetChange},      {43, AmountKind::kBalance},
      {46, AmountKind::kBalance},        {48, AmountKind::kBalance},
      {49, AmountKind::kNetChange},      {55, AmountKind::kAverageBalance},
      {56, AmountKind::kAverageBalance}, {57, AmountKind::kAverageNet},
      {58, AmountKind::kAverageNet},     {59, AmountKind::kNetChange},
      {60, AmountKind::kNetChange},
  };
  for (const auto& c : cases) EXPECT_EQ(periodCodeKind(c.code), c.kind) << c.code;
  // With p = 7 every shared code covers 1..7, so only the kind can separate them.
  for (int code : {1, 16, 37, 43, 46, 55, 57, 59}) {
    const PeriodRange r = periodCodeRange(k12, code, 0, 7, 2024);
    EXPECT_EQ(r.start, 1) << code;
    EXPECT_EQ(r.end, 7) << code;
  }
}

}  // namespace
}  // namespace host
