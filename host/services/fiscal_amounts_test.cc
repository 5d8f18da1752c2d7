// Period-code amounts over sets given in memory: the kinds, a range over a
// year end, the provisional designator, missing sets and a failing source.
#include "host/fiscal_amounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "host/decimal.h"

namespace host {
namespace {

// Sets of one account by (year, designator); net change of period i in
// year y is y % 10 * 1000 + i (3 decimals: 4.001 for 2024 period 1).
class Sets {
 public:
  Sets() {
    for (int year : {2023, 2024}) {
      FiscalYearSet s;
      s.opening = 100000 * (year - 2022);  // 100.000 and 200.000
      for (int i = 1; i <= kFiscalSetNetPeriods; ++i) s.net[i] = (year % 10) * 1000 + i;
      sets_[{year, 'A'}] = s;
    }
    FiscalYearSet p;
    p.net[3] = 7000;
    sets_[{2024, 'P'}] = p;
  }
  FiscalSetSource Source() {
    return [this](int year, char d, FiscalYearSet* into) -> Status {
      ++asked;
      auto it = sets_.find({year, d});
      if (it == sets_.end()) return 0;
      into->opening += it->second.opening;
      for (int i = 1; i <= kFiscalSetNetPeriods; ++i) into->net[i] += it->second.net[i];
      return 0;
    };
  }
  int asked = 0;

 private:
  std::map<std::pair<int, char>, FiscalYearSet> sets_;
};

__int128 Amount(const unsigned char v[10]) {
  __int128 x = 0;
  EXPECT_EQ(decToScaled(v, 10, &x), 0);
  return x;
}

// The net change of `year` period i as Sets writes it.
__int128 Net(int year, int i) { return (year % 10) * 1000 + i; }

TEST(FiscalAmounts, KindsOverOneAndTwoYears) {
  const CalendarShape k12{12, 0};
  // Net changes: 2023 period i is 3.000 + i/1000, 2024 period i 4.000 + i/1000;
  // openings 100.000 (2023) and 200.000 (2024); no sets before 2023.
  struct Case {
    const char* what;
    int code, n, period, year;
    __int128 want;
  } cases[] = {
      {"balance at period 5", 1, 0, 5, 2024, 200000 + 5 * 4000 + 15},
      {"opening balance", 17, 0, 5, 2024, 200000},
      {"the last twelve periods over the year end", 38, 0, 4, 2024,
       8 * 3000 + (5 + 6 + 7 + 8 + 9 + 10 + 11 + 12) + 4 * 4000 + (1 + 2 + 3 + 4)},
      {"three periods over the year end", 26, 0, 1, 2024, 3000 + 11 + 3000 + 12 + 4000 + 1},
      {"previous quarter of the year before", 28, 1, 3, 2024, 3 * 3000 + 10 + 11 + 12},
      {"a year with no sets", 19, 0, 1, 2023, 0},
  };
  for (const Case& c : cases) {
    Sets sets;
    const FiscalAmountKey key{c.year, c.period, 'A', ' '};
    unsigned char out[10] = {};
    ASSERT_EQ(fiscalPeriodAmount(k12, key, c.code, c.n, sets.Source(), out), 0) << c.what;
    EXPECT_EQ(Amount(out), c.want) << c.what;
  }
}

TEST(FiscalAmounts, AveragesRoundHalfAwayFromZero) {
  const CalendarShape k12{12, 0};
  Sets sets;
  unsigned char out[10] = {};
  // Average net change (57) and average balance (55) over the range the
  // period arithmetic gives; the means are checked against sums built here.
  for (int code : {55, 57}) {
    const PeriodRange r = periodCodeRange(k12, code, 3, 6, 2024);
    ASSERT_EQ(r.startYear, 2024);
    ASSERT_EQ(r.endYear, 2024);
    ASSERT_LT(r.start, r.end);
    __int128 sum = 0, balance = 200000;
    int count = 0;
    for (int i = 1; i <= r.end; ++i) {
      balance += Net(2024, i);
      if (i < std::max(r.start, 1)) continue;
      sum += code == 57 ? Net(2024, i) : balance;
      ++count;
    }
    ASSERT_EQ(fiscalPeriodAmount(k12, {2024, 6, 'A', ' '}, code, 3, sets.Source(), out), 0);
    EXPECT_EQ(Amount(out), (sum + count / 2) / count) << "code " << code;
  }
}

TEST(FiscalAmounts, ProvisionalIsAddedAndSourceErrorsStop) {
  const CalendarShape k12{12, 0};
  Sets sets;
  unsigned char out[10] = {};
  // Code 1 (a balance) at period 3 of 2024 with the provisional set added.
  const FiscalAmountKey key{2024, 3, 'A', 'P'};
  ASSERT_EQ(fiscalPeriodAmount(k12, key, 1, 0, sets.Source(), out), 0);
  const PeriodRange r = periodCodeRange(k12, 1, 0, 3, 2024);
  ASSERT_EQ(periodCodeKind(1), AmountKind::kBalance);
  __int128 want = 200000;
  for (int i = 1; i <= r.end; ++i) want += Net(2024, i);
  if (r.end >= 3) want += 7000;
  EXPECT_EQ(Amount(out), want);

  unsigned char kept[10];
  std::memcpy(kept, out, 10);
  const FiscalSetSource failing = [](int, char, FiscalYearSet*) -> Status { return 42; };
  EXPECT_EQ(fiscalPeriodAmount(k12, key, 1, 0, failing, out), 42);
  EXPECT_EQ(std::memcmp(kept, out, 10), 0) << "a failed computation leaves the output alone";
}

}  // namespace
}  // namespace host
