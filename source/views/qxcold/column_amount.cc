// The amount a column reads (column_amount.h).
#include "column_amount.h"

#include "host/fiscal_periods.h"

namespace qxcold {

// Starts from the widest range, 0 to kPeriodNumberMax, and narrows it by what the code's number
// counts; codes that count back keep the full range. For example, a quarter code gives 1..4, and a
// period code with periods = 13 gives 1..13.
bool coldPeriodNumberRange(int code, int periods, int* low, int* high) {
  if (code < 1 || code > host::kPeriodCodeMax) return false;
  *low = 0;
  *high = host::kPeriodNumberMax;
  switch (host::periodCodeNumber(code)) {
    // A code whose number counts nothing takes only 0.
    case host::PeriodNumber::kNone: *high = 0; break;
    case host::PeriodNumber::kPeriod:
      *low = 1;
      *high = periods;
      break;
    case host::PeriodNumber::kQuarter:
      *low = 1;
      *high = 4;
      break;
    case host::PeriodNumber::kHalf:
      *low = 1;
      *high = 2;
      break;
    case host::PeriodNumber::kPeriodsBack:
    case host::PeriodNumber::kQuartersBack:
    case host::PeriodNumber::kHalvesBack: break;
  }
  return true;
}

int32_t coldAmountField(int function, int code, int number) {
  if (!IsAmountFunction(function)) return 0;
  int low = 0, high = 0;
  // Checks against kMaxPeriods rather than the company's own periods, so {2, 20, 13} passes here
  // and yields 1000 + 100 x 20 + 13 = 3013.
  if (!coldPeriodNumberRange(code, kMaxPeriods, &low, &high)) return 0;
  if (number < low || number > high) return 0;
  return host::periodAmountField(code, number);
}

}  // namespace qxcold
