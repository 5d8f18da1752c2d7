// Fiscal calendars of the generated companies.
//
// A 12-period year is the calendar year by month. A 13-period year starts
// on 1 January with twelve four-week periods; period 13 runs to 31
// December. Periods 14 (adjustment) and 15 (closing) share the last day.
#ifndef KLV_SAMPLES_CALENDAR_H
#define KLV_SAMPLES_CALENDAR_H

#include <cstdint>

namespace host::samples {

struct FiscalYear {
  int year = 0;
  int periods = 12;     // 12 or 13
  int q4 = 0;           // quarter with four periods (13-period years), else 0
  int32_t begin[13]{};  // yyyymmdd; 0 for a period the year does not have
  int32_t end[13]{};
};

// The calendar of `year` with `periods` (12 or 13) regular periods and,
// for 13, the quarter `q4` (1..4) holding four of them.
FiscalYear fiscalYear(int year, int periods, int q4);

}  // namespace host::samples

#endif  // KLV_SAMPLES_CALENDAR_H
