// The soundness of a fiscal year: a table of years, each a sound twelve-
// or thirteen-period year with one change, and the one sentence expected.
#include "host/fiscal_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/date.h"

namespace host {
namespace {

// Calendar months of `year`, periods 1 to 12; a thirteenth period of
// four weeks when `periods` is 13 (the twelfth then ends on 3 December).
FiscalYearRecord Months(int year, int periods) {
  FiscalYearRecord y;
  y.year = std::to_string(year);
  y.periods = periods;
  for (int p = 1; p <= 12; ++p) {
    y.begin[p - 1] = dateJoin(year, p, 1);
    y.end[p - 1] = dateJoin(year, p, dateDaysInMonth(year, p));
  }
  if (periods == 13) {
    y.end[11] = dateJoin(year, 12, 3);
    y.begin[12] = dateJoin(year, 12, 4);
    y.end[12] = dateJoin(year, 12, 31);
  }
  return y;
}

TEST(FiscalCheck, OneSentenceNamesTheYearAndThePeriod) {
  struct Case {
    const char* what;
    int periods;
    std::function<void(FiscalYearRecord&)> change;
    const char* fault;  // "" for a sound year
  };
  const Case cases[] = {
      {"twelve months", 12, [](FiscalYearRecord&) {}, ""},
      {"thirteen periods", 13, [](FiscalYearRecord&) {}, ""},
      {"dates past the last period are not read", 12,
       [](FiscalYearRecord& y) { y.begin[12] = 20250505, y.end[12] = 20250101; }, ""},
      {"December first and January last", 12,
       [](FiscalYearRecord& y) {
         y.begin[0] = 20251201, y.end[0] = 20251231, y.begin[11] = 20250101, y.end[11] = 20250131;
       },
       "Fiscal year 2025, period 2 begins on 2025-02-01, before period 1 (2025-12-01 to "
       "2025-12-31): the periods are out of order."},
      {"overlap", 12, [](FiscalYearRecord& y) { y.end[2] = 20250402; },
       "Fiscal year 2025, period 4 begins on 2025-04-01, before period 3 ends on 2025-04-02: the "
       "periods overlap."},
      {"the same first day twice", 12, [](FiscalYearRecord& y) { y.begin[1] = 20250101; },
       "Fiscal year 2025, period 2 begins on 2025-01-01, before period 1 ends on 2025-01-31: the "
       "periods overlap."},
      {"gap", 12, [](FiscalYearRecord& y) { y.end[2] = 20250330; },
       "Fiscal year 2025, period 4 begins on 2025-04-01, but period 3 ends on 2025-03-30: the "
       "days between belong to no period."},
      {"begins after it ends", 12,
       [](FiscalYearRecord& y) { y.begin[4] = 20250531, y.end[4] = 20250501; },
       "Fiscal year 2025, period 5 begins on 2025-05-31, after its last day 2025-05-01."},
      {"thirteenth period missing", 12, [](FiscalYearRecord& y) { y.periods = 13; },
       "Fiscal year 2025, period 13 has no first day."},
      {"no last day", 12, [](FiscalYearRecord& y) { y.end[6] = 0; },
       "Fiscal year 2025, period 7 has no last day."},
      {"no day at all", 12, [](FiscalYearRecord& y) { y.begin[0] = 20250231; },
       "Fiscal year 2025, period 1 has no first day."},
      {"fourteen periods", 12, [](FiscalYearRecord& y) { y.periods = 14; },
       "Fiscal year 2025 has 14 periods; a fiscal year has 12 or 13."},
      {"no periods", 12, [](FiscalYearRecord& y) { y.periods = 0; },
       "Fiscal year 2025 has 0 periods; a fiscal year has 12 or 13."},
      {"negative periods", 12, [](FiscalYearRecord& y) { y.periods = -1; },
       "Fiscal year 2025 has -1 periods; a fiscal year has 12 or 13."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FiscalYearRecord y = Months(2025, c.periods);
    c.change(y);
    EXPECT_EQ(fiscalYearFault(y), c.fault);
  }
}

}  // namespace
}  // namespace host
