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

// A year of the other number of periods than the company profile gives
// (PERDFSC) is no fiscal year of that company; a profile that gives no
// number holds no year to it.
TEST(FiscalCheck, AYearHasTheCompanysNumberOfPeriods) {
  struct Case {
    int yearPeriods, companyPeriods;
    const char* fault;
  } const cases[] = {
      {12, 12, ""},
      {13, 13, ""},
      {13, 12,
       "Fiscal year 2025 has 13 periods, but the company profile gives a year 12 (PERDFSC)."},
      {12, 13,
       "Fiscal year 2025 has 12 periods, but the company profile gives a year 13 (PERDFSC)."},
      {13, 0, ""},
      {12, 99, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.yearPeriods) + " in " + std::to_string(c.companyPeriods));
    EXPECT_EQ(fiscalYearFault(Months(2025, c.yearPeriods), c.companyPeriods), c.fault);
  }
}

// Two years next to each other meet: the next begins on the day after the
// one before ends, else one sentence names both and their days.
TEST(FiscalCheck, NextYearsMeet) {
  struct Case {
    const char* what;
    std::function<void(FiscalYearRecord&, FiscalYearRecord&)> change;
    const char* fault;
  };
  const Case cases[] = {
      {"calendar years", [](FiscalYearRecord&, FiscalYearRecord&) {}, ""},
      {"a year that ends a day early",
       [](FiscalYearRecord& a, FiscalYearRecord&) { a.end[11] = 20251230; },
       "Fiscal year 2025 ends on 2025-12-30, but fiscal year 2026 begins on 2026-01-01: the days "
       "between belong to no fiscal year."},
      {"a year between them missing",
       [](FiscalYearRecord&, FiscalYearRecord& b) { b = Months(2027, 12); },
       "Fiscal year 2025 ends on 2025-12-31, but fiscal year 2027 begins on 2027-01-01: the days "
       "between belong to no fiscal year."},
      {"years that overlap", [](FiscalYearRecord& a, FiscalYearRecord&) { a.end[11] = 20260105; },
       "Fiscal year 2025 ends on 2026-01-05, after fiscal year 2026 begins on 2026-01-01: the "
       "years overlap."},
      {"a thirteen-period year before a twelve-period one",
       [](FiscalYearRecord& a, FiscalYearRecord&) { a = Months(2025, 13); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FiscalYearRecord a = Months(2025, 12), b = Months(2026, 12);
    c.change(a, b);
    EXPECT_EQ(fiscalYearsFault(a, b), c.fault);
  }
}

}  // namespace
}  // namespace host
