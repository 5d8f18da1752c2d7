/*
 * Checks the date and time helpers on plain yyyymmdd and hhmmsscc integers and on their 5-byte
 * packed form: validity rules, split and join, packing and unpacking with their failure paths,
 * comparison of packed bytes, and day arithmetic. Most tests run a table of cases and stream the
 * input into each failure message. The last one walks every day across two centuries to
 * cross-check dateAddDays, dateDiffDays and dateDaysInMonth against each other.
 */
#include "host/date.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/decimal.h"

namespace {

TEST(Date, Validity) {
  struct Case {
    int32_t d;
    bool valid;
  };
  // The leap cases cover all three rules: 2024 is divisible by 4, 1900 and 2100 by 100 but not by
  // 400, and 2000 by 400. 10101 is the first day of year 1, the smallest real date. 1 and 101
  // split to year 0, which isRealDate refuses, and 100000101 lies above kMaxDate.
  const Case cases[] = {
      {0, true},  // no date
      {20240229, true},  {20230229, false}, {19000229, false},  {20000229, true},
      {21000229, false}, {20241231, true},  {20241232, false},  {20241301, false},
      {20240001, false}, {20240100, false}, {20240431, false},  {20240430, true},
      {10101, true},     {99991231, true},  {100000101, false}, {-20240101, false},
      {1, false},        {101, false},
  };
  for (const Case& c : cases) EXPECT_EQ(host::dateValid(c.d), c.valid) << c.d;
}

TEST(Date, DaysInMonth) {
  struct Case {
    int y, m, days;
  };
  // Months outside 1..12 answer 0 days, which is what makes dateJoin and isRealDate refuse such
  // months without a separate month check.
  const Case cases[] = {{1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29},  {2023, 2, 28}, {2100, 2, 28},
                        {2024, 1, 31}, {2024, 4, 30}, {2024, 12, 31}, {2024, 13, 0}, {2024, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(host::dateDaysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
}

TEST(Date, TimeValidity) {
  struct Case {
    int32_t t;
    bool valid;
  };
  // Hundredths are not checked, so 12345678 passes. 12600000 has minute 60, 12006000 has second
  // 60, and 99999999 has hour 99.
  const Case cases[] = {{0, true},         {23595999, true},  {24000000, false},
                        {12600000, false}, {12006000, false}, {12345678, true},
                        {-1, false},       {99999999, false}, {100000000, false}};
  for (const Case& c : cases) EXPECT_EQ(host::timeValid(c.t), c.valid) << c.t;
}

TEST(Date, SplitAndJoin) {
  const host::DateParts p = host::dateSplit(20240815);
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.month, 8);
  EXPECT_EQ(p.day, 15);
  EXPECT_EQ(host::dateJoin(p.year, p.month, p.day), 20240815);
  EXPECT_EQ(host::dateJoin(1, 1, 1), 10101);
  // Parts that are no real day answer "no date", never an out-of-range number.
  EXPECT_EQ(host::dateJoin(2023, 2, 29), 0);
  EXPECT_EQ(host::dateJoin(2024, 13, 1), 0);
  EXPECT_EQ(host::dateJoin(0, 1, 1), 0);
  // Year 1000000 times 10000 would leave int32; dateJoin refuses it by the year range check before
  // it multiplies.
  EXPECT_EQ(host::dateJoin(1000000, 1, 1), 0);
  EXPECT_EQ(host::dateJoin(-5, 1, 1), 0);
  const host::TimeParts t = host::timeSplit(13450799);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 7);
  EXPECT_EQ(t.hundredth, 99);
}

TEST(Date, PackAndUnpack) {
  uint8_t b[host::kDateSize + 1];
  std::memset(b, 0xEE, sizeof b);
  ASSERT_EQ(host::datePack(b, 20240815), 0);
  const uint8_t want[host::kDateSize] = {0x02, 0x02, 0x40, 0x81, 0x5C};
  EXPECT_EQ(std::memcmp(b, want, sizeof want), 0);
  EXPECT_EQ(b[host::kDateSize], 0xEE);
  int32_t d = -1;
  EXPECT_EQ(host::dateUnpack(b, &d), 0);
  EXPECT_EQ(d, 20240815);
  // The packed date is an ordinary 5-byte decimal.
  EXPECT_EQ(host::decToText(b, host::kDateSize, 0), "20240815");

  // Invalid dates are refused and leave the bytes.
  for (int32_t bad : {20230229, 20241301, -1, 100000101}) {
    // Each bad value fails dateValid before packNumber runs. -1 and 100000101 fail the range check
    // in isRealDate, the others fail on their month or day.
    EXPECT_EQ(host::datePack(b, bad), host::HOST_INVALID_DATE) << bad;
    EXPECT_EQ(std::memcmp(b, want, sizeof want), 0);
  }
  EXPECT_EQ(host::datePack(nullptr, 20240815), host::HOST_BAD_ARGUMENT);

  // No date packs as zero; all-zero bytes unpack as no date.
  ASSERT_EQ(host::datePack(b, 0), 0);
  EXPECT_EQ(host::decSign(b, host::kDateSize), 0);
  const uint8_t zero[host::kDateSize] = {};
  d = -1;
  // Zeroed bytes decode as zero because sign nibble 0 reads as plus, and zero passes dateValid as
  // no date.
  EXPECT_EQ(host::dateUnpack(zero, &d), 0);
  EXPECT_EQ(d, 0);

  struct Bad {
    uint8_t b[host::kDateSize];
  };
  const Bad bad[] = {
      {{0x02, 0x02, 0x30, 0x22, 0x9C}},  // 2023-02-29
      {{0x02, 0x02, 0x40, 0x81, 0x5D}},  // negative
      {{0x02, 0x02, 0x4A, 0x81, 0x5C}},  // bad digit nibble
      {{0x02, 0x02, 0x40, 0x81, 0x5E}},  // bad sign nibble
      {{0x99, 0x99, 0x99, 0x99, 0x9C}},  // nine digits
  };
  for (const Bad& x : bad) {
    d = -1;
    // dateUnpack sets *d to 0 before any check, so a failure never leaves the caller's -1. The
    // nine-digit entry unpacks as a whole number but lies above kMaxDate.
    EXPECT_EQ(host::dateUnpack(x.b, &d), host::HOST_INVALID_DATE);
    EXPECT_EQ(d, 0);
  }
  // With a null input dateUnpack has already set *d to 0; with a null output it returns before
  // writing anything.
  EXPECT_EQ(host::dateUnpack(nullptr, &d), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(host::dateUnpack(b, nullptr), host::HOST_BAD_ARGUMENT);
}

TEST(Date, TimePackAndUnpack) {
  uint8_t b[host::kTimeSize];
  ASSERT_EQ(host::timePack(b, 23595999), 0);
  int32_t t = -1;
  EXPECT_EQ(host::timeUnpack(b, &t), 0);
  EXPECT_EQ(t, 23595999);
  EXPECT_EQ(host::timePack(b, 24000000), host::HOST_INVALID_DATE);
  EXPECT_EQ(host::timeUnpack(b, &t), 0);
  EXPECT_EQ(t, 23595999);  // the failed pack left the bytes
  ASSERT_EQ(host::timePack(b, 0), 0);
  EXPECT_EQ(host::timeUnpack(b, &t), 0);
  EXPECT_EQ(t, 0);
  const uint8_t sixtyMinutes[host::kTimeSize] = {0x01, 0x26, 0x00, 0x00, 0x0C};
  t = -1;
  EXPECT_EQ(host::timeUnpack(sixtyMinutes, &t), host::HOST_INVALID_DATE);
  EXPECT_EQ(t, 0);
}

TEST(Date, ComparePacked) {
  struct Case {
    int32_t a, b;
    int want;
  };
  const Case cases[] = {{20240101, 20240101, 0},
                        {20231231, 20240101, -1},
                        {20240201, 20240131, 1},
                        {0, 10101, -1},
                        {0, 0, 0},
                        {99991231, 10101, 1}};
  for (const Case& c : cases) {
    uint8_t a[host::kDateSize], b[host::kDateSize];
    ASSERT_EQ(host::datePack(a, c.a), 0);
    ASSERT_EQ(host::datePack(b, c.b), 0);
    EXPECT_EQ(host::dateCompare(a, b), c.want) << c.a << " " << c.b;
    // Swapping the operands must negate the result. 0 (no date) sorts below 10101, the smallest
    // real date.
    EXPECT_EQ(host::dateCompare(b, a), -c.want) << c.a << " " << c.b;
  }
}

TEST(Date, AddDays) {
  struct Case {
    int32_t d, days, want;
  };
  // 3652058 days is the span from 10101 to 99991231, so adding it reaches the last representable
  // day. The sums near INT32_MAX and INT32_MIN are formed in 64 bits through daysFromCivil, and
  // dateJoin then refuses the resulting year outside 1..9999.
  const Case cases[] = {
      {20231231, 1, 20240101},
      {20240101, -1, 20231231},
      {20240228, 1, 20240229},
      {20240229, 1, 20240301},
      {20230228, 1, 20230301},
      {19000228, 1, 19000301},
      {20000228, 1, 20000229},
      {20240301, -1, 20240229},
      {20240101, 366, 20250101},
      {20230101, 365, 20240101},
      {20240101, -365, 20230101},
      {20240815, 0, 20240815},
      {10101, 3652058, 99991231},
      // Leaving years 1..9999, or starting from no real day, answers no date.
      {99991231, 1, 0},
      {10101, -1, 0},
      {0, 5, 0},
      {20230229, 1, 0},
      {20240101, 2147483647, 0},
      {20240101, -2147483647 - 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::dateAddDays(c.d, c.days), c.want) << c.d << " + " << c.days;
}

TEST(Date, DiffDays) {
  struct Case {
    int32_t from, to, want;
  };
  // 10101 to 99991231 is the same 3652058-day span that AddDays walks forward. The invalid
  // 20230229 makes the answer 0 like any other non-date.
  const Case cases[] = {
      {20240101, 20250101, 366}, {20230101, 20240101, 365},  {19000101, 19010101, 365},
      {20000101, 20010101, 366}, {20250101, 20240101, -366}, {10101, 99991231, 3652058},
      {20240815, 20240815, 0},   {0, 20240101, 0},           {20240101, 20230229, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::dateDiffDays(c.from, c.to), c.want) << c.from << " " << c.to;
}

// Walking day by day from 1899 to 2101 visits exactly the valid dates, in
// order, and adding and counting days agree everywhere on the way.
TEST(Date, DayByDayWalk) {
  const int32_t start = 18990101;
  int32_t d = start;
  int32_t steps = 0;
  while (d < 21020101) {
    const int32_t next = host::dateAddDays(d, 1);
    ASSERT_TRUE(host::dateValid(next)) << d;
    ASSERT_GT(next, d);
    const host::DateParts p = host::dateSplit(d), q = host::dateSplit(next);
    // Within a month the day grows by one. Across a month boundary the old day must be the month's
    // last and the new day must be 1.
    if (q.month == p.month) {
      ASSERT_EQ(q.day, p.day + 1) << d;
    } else {
      ASSERT_EQ(p.day, host::dateDaysInMonth(p.year, p.month)) << d;
      ASSERT_EQ(q.day, 1) << next;
    }
    ++steps;
    d = next;
    // Every 97th step the running count is checked both ways: dateDiffDays from start equals
    // steps, and going back steps days lands on start.
    if (steps % 97 == 0) {
      ASSERT_EQ(host::dateDiffDays(start, d), steps);
      ASSERT_EQ(host::dateAddDays(d, -steps), start);
    }
  }
  // 203 years, of which 49 are leap (1900 and 2100 are not).
  EXPECT_EQ(steps, 203 * 365 + 49);
}

// timeNow clamps a leap second to 59 and takes hundredths as tv_nsec / 10^7, so its value stays
// within timeValid.
TEST(Date, NowIsValid) {
  const int32_t today = host::dateToday();
  EXPECT_TRUE(host::dateValid(today));
  EXPECT_GT(today, 20240101);
  EXPECT_TRUE(host::timeValid(host::timeNow()));
}

}  // namespace
