// Amounts of period codes over fiscal sets (host/fiscal_amounts.h).
#include "host/fiscal_amounts.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "host/decimal.h"
#include "scaled.h"

namespace host {

namespace {

// Period 0 is allowed; the walks below start from period 1 at the earliest.
bool periodInRange(int p) { return p >= 0 && p <= kFiscalSetNetPeriods; }

}  // namespace

Status fiscalPeriodAmount(const CalendarShape& shape, const FiscalAmountKey& key, int code, int n,
                          const FiscalSetSource& source, unsigned char out[10]) {
  const PeriodRange r = periodCodeRange(shape, code, n, key.period, key.year);
  __int128 amount = 0;
  if (periodInRange(r.start) && periodInRange(r.end) && r.startYear <= r.endYear &&
      r.endYear - r.startYear <= 1) {
    FiscalYearSet sets[2];  // [0] start year, [1] end year (the same year when equal)
    const int years = r.endYear == r.startYear ? 1 : 2;
    for (int i = 0; i < years; ++i) {
      const int year = i == 0 ? r.startYear : r.endYear;
      Status st = source(year, key.designator, &sets[i]);
      // With a second designator of 'P', the source is asked again for the provisional set, into
      // the same FiscalYearSet.
      if (st == 0 && key.designator2 == 'P') st = source(year, 'P', &sets[i]);
      if (st != 0) return st;
    }
    const FiscalYearSet& first = sets[0];
    const FiscalYearSet& last = sets[years - 1];
    // The walk: (year set, period) pairs from (start, S) to (end, E).
    std::vector<std::pair<const FiscalYearSet*, int>> walk;
    if (years == 1) {
      for (int i = std::max(r.start, 1); i <= r.end; ++i) walk.push_back({&first, i});
    } else {
      // Over a year end, the start year runs to its last period. For code 26 at period 1 of 2024
      // with 12 periods, the walk is 2023 periods 11 and 12, then 2024 period 1.
      for (int i = std::max(r.start, 1); i <= shape.periods; ++i) walk.push_back({&first, i});
      for (int i = 1; i <= r.end; ++i) walk.push_back({&last, i});
    }
    // Opening balance plus the net changes of periods 1..e; an e of 0 gives the opening alone.
    auto balanceAt = [](const FiscalYearSet& s, int e) {
      __int128 b = s.opening;
      for (int i = 1; i <= e; ++i) b += s.net[i];
      return b;
    };
    switch (periodCodeKind(code)) {
      case AmountKind::kBalance: amount = balanceAt(last, r.end); break;
      case AmountKind::kOpening: amount = first.opening; break;
      case AmountKind::kNetChange:
        for (const auto& [s, i] : walk) amount += s->net[i];
        break;
      case AmountKind::kAverageBalance:
        for (const auto& [s, i] : walk) amount += balanceAt(*s, i);
        amount = services::roundedDiv(amount, static_cast<__int128>(walk.size()));
        break;
      case AmountKind::kAverageNet:
        for (const auto& [s, i] : walk) amount += s->net[i];
        amount = services::roundedDiv(amount, static_cast<__int128>(walk.size()));
        break;
    }
  }
  unsigned char value[10];
  // Encoded into a temporary and copied only on success, so a failed encoding leaves `out` as it
  // was.
  const Status st = decFromScaled(value, sizeof value, amount);
  if (st != 0) return st;
  std::memcpy(out, value, sizeof value);
  return 0;
}

}  // namespace host
