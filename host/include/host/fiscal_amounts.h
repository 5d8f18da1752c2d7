// The amount a report column reads from the fiscal sets of one account:
// the period code (a column's FIELDNAME, 1..60) and its number (FIELDHASH)
// over the opening balance and net changes of the years the code's range
// touches. Pure arithmetic over sets the caller supplies, so that the
// fiscal-set view (one account at a time, read from its table) and the
// report generator (a company's sets read once into memory) compute every
// amount by the same rules.
//
// The range of a code is the shared period arithmetic (host/fiscal_periods.h)
// on the company's calendar shape; its kind says what is summed:
//   balance          opening balance of the end year + net changes 1..E
//   opening          opening balance of the start year
//   net change       net changes S..E, walking from the start year's S to
//                    its last regular period and on from period 1 of the
//                    end year when the range wraps
//   average balance  mean of the period-end balances over the walk
//   average net      mean net change per period over the walk
// Means round half away from zero to the 3 decimals of the amounts. A set
// (or a whole year) that does not exist counts as zero. A second
// designator 'P' adds the provisional set of the same year.
#ifndef HOST_FISCAL_AMOUNTS_H
#define HOST_FISCAL_AMOUNTS_H

#include <functional>

#include "host/fiscal_periods.h"
#include "host/status.h"

namespace host {

inline constexpr int kFiscalSetNetPeriods = 15;

// One year of one fiscal set, amounts as unscaled integers with 3 decimals
// (123.456 is 123456).
struct FiscalYearSet {
  __int128 opening = 0;
  __int128 net[kFiscalSetNetPeriods + 1] = {};  // [1..15]; [0] unused
};

// Adds the set of fiscal year `year` and designator `designator` into
// *into; adds nothing (and answers 0) when there is no such set. A non-zero
// status stops the computation and is returned by fiscalPeriodAmount.
using FiscalSetSource = std::function<Status(int year, char designator, FiscalYearSet* into)>;

// The key of one amount: the report period and fiscal year it is read at
// (the year offset already added), the designator and the second
// designator (' ' or 'P').
struct FiscalAmountKey {
  int year = 0;
  int period = 0;
  char designator = ' ';
  char designator2 = ' ';
};

// Computes the amount of period code `code` with number `n` into `out`, a
// 10-byte packed decimal with 3 decimals. Statuses: 0; HOST_OVERFLOW when
// the amount does not fit (out unchanged); the first non-zero status of
// `source`. A range the calendar cannot give (a quarter of a
// thirteen-period year without Q4 ...) reads as zero without asking
// `source` for anything.
Status fiscalPeriodAmount(const CalendarShape& shape, const FiscalAmountKey& key, int code, int n,
                          const FiscalSetSource& source, unsigned char out[10]);

}  // namespace host

#endif  // HOST_FISCAL_AMOUNTS_H
