// Period dates of the generated fiscal years.
#include "calendar.h"

#include "host/date.h"

namespace host::samples {

// Any periods value other than 13 yields a 12-period year; q4 is kept only for 13-period years.
FiscalYear fiscalYear(int year, int periods, int q4) {
  FiscalYear fy;
  fy.year = year;
  fy.periods = periods == 13 ? 13 : 12;
  fy.q4 = fy.periods == 13 ? q4 : 0;
  if (fy.periods == 12) {
    for (int p = 0; p < 12; ++p) {
      fy.begin[p] = dateJoin(year, p + 1, 1);
      fy.end[p] = dateJoin(year, p + 1, dateDaysInMonth(year, p + 1));
    }
    return fy;
  }
  int32_t first = dateJoin(year, 1, 1);
  // Periods 1 to 12 are 28 days each from 1 January (period 2 starts 28 days in and ends 55 days
  // in), and period 13 takes the rest of the year up to 31 December.
  for (int p = 0; p < 13; ++p) {
    fy.begin[p] = dateAddDays(first, 28 * p);
    fy.end[p] = p == 12 ? dateJoin(year, 12, 31) : dateAddDays(first, 28 * p + 27);
  }
  return fy;
}

}  // namespace host::samples
