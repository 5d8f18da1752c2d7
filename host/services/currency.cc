// Currencies, rates and the money changer (host/currency.h).
#include "host/currency.h"

#include <new>

#include "host/browse.h"
#include "host/decimal.h"
#include "host/record.h"
#include "host/tables/cs_tables.h"
#include "scaled.h"
#include "table_reader.h"

namespace host {

namespace {

using services::roundedDiv;
using services::TableReader;

// Ten to the power n in 128 bits; n of 0 or less gives 1. The exponents used here run from 0 to
// 10.
__int128 pow10(int n) {
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

// `out` is filled only after the keyed read succeeds, so a failed read leaves it as it was.
Status currencyRead(LinkId system, const std::string& code, CurrencyRecord* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  TableReader r(system, tables::csCurrencies());
  if (r.status() != 0) return r.status();
  r.setText("CURID", code);
  Status st = r.read();
  if (st != 0) return st;
  out->code = r.text("CURID");
  out->name = r.text("CURNAME");
  out->symbol = r.text("SYMBOL");
  out->decimals = r.int16("DECIMALS");
  return 0;
}

Status currencyAny(LinkId system, bool* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  *out = false;
  TableReader r(system, tables::csCurrencies());
  // A missing currency table answers false instead of failing. An empty one answers false too,
  // when the first browse reaches the end of the table.
  if (r.status() == DB_TABLE_MISSING) return 0;
  if (r.status() != 0) return r.status();
  const Status st = tblBrowse(system, r.handle(), 0, r.rec(), r.size(), 0, 0, nullptr);
  if (st == DB_END_OF_TABLE) return 0;
  if (st != 0) return st;
  *out = true;
  return 0;
}

namespace {

// What rateLookup answers when no rate on or before the date was found:
// kRateLater with the pair's earliest rate when it has any, else kRateNone.
Status RateLaterOrNone(TableReader& r, const RateRecord& asked, RateRecord* out, int* result) {
  // The date is set again from `asked`, so this ascending browse starts at the asked date, where
  // the descending one found nothing.
  r.setDate("RATEDATE", asked.date);
  const Status st =
      tblBrowse(r.link(), r.handle(), 0, r.rec(), r.size(), 3, kBrowseFromRecord, nullptr);
  if (st == DB_END_OF_TABLE) {
    *result = kRateNone;
    return 0;
  }
  if (st == HOST_OVERFLOW || st == DB_BAD_RECORD) {
    *result = kRateOverflow;
    return 0;
  }
  if (st != 0) return st;
  *out = RateRecord{asked.home, asked.rateType, asked.source, r.date("RATEDATE"), 0, 0, 0};
  *result = kRateLater;
  return 0;
}

}  // namespace

Status rateLookup(LinkId system, const std::string& home, const std::string& rateType,
                  const std::string& source, int32_t date, RateRecord* out, int* result) {
  if (out == nullptr || result == nullptr) return HOST_BAD_ARGUMENT;
  // A currency against itself gets the unit multiplying rate as found, without opening the rates
  // table.
  if (home == source) {
    *out = RateRecord{home, rateType, source, date, kRateOne, tables::kRateMultiply, 0};
    *result = kRateFound;
    return 0;
  }
  TableReader r(system, tables::csRates());
  if (r.status() != 0) return r.status();
  r.setText("HOMECUR", home);
  r.setText("RATETYPE", rateType);
  r.setText("SOURCECUR", source);
  r.setDate("RATEDATE", date);
  // Within the pair and type, walk down from the date: the first record is
  // the latest on or before it.
  const RateRecord asked{home, rateType, source, date, 0, 0, 0};
  Status st = tblBrowse(system, r.handle(), 0, r.rec(), r.size(), 3,
                        kBrowseDescending | kBrowseFromRecord, nullptr);
  if (st == DB_END_OF_TABLE) return RateLaterOrNone(r, asked, out, result);
  // Overflowing and unreadable records are answers in `result`, not failures, and `out` is left
  // untouched.
  if (st == HOST_OVERFLOW || st == DB_BAD_RECORD) {
    *result = kRateOverflow;
    return 0;
  }
  if (st != 0) return st;
  RateRecord rec{home, rateType, source, r.date("RATEDATE"), 0, r.int16("RATEOPER"), 0};
  if (r.scaled("RATE", &rec.rate) != 0 || r.scaled("SPREAD", &rec.spread) != 0) {
    *result = kRateOverflow;
    return 0;
  }
  *out = rec;
  *result = rateRecordFault(rec).empty() ? kRateFound : kRateBroken;
  return 0;
}

bool rateOutsideSpread(int64_t rate, const RateRecord& r) {
  // Widened so that the difference of two extreme 64-bit values cannot overflow. With rate 10
  // against a stored 12 and spread 1, the distance of 2 is outside. A distance equal to the spread
  // is inside.
  const __int128 diff = static_cast<__int128>(rate) - r.rate;
  return (diff < 0 ? -diff : diff) > r.spread;
}

struct MoneyChanger {
  LinkId system = 0;
  std::string source, target;
  int32_t date = 0;
  int decimals = 2;  // of the target, at most 3
  bool hasRate = false;
  int64_t rate = 0;  // 7 decimals
  int16_t oper = 1;
};

Status curMoneychangeCreate(LinkId system, const std::string& source, const std::string& target,
                            int32_t rateDate, MoneyChanger** out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  *out = nullptr;
  CurrencyRecord cur;
  // The target is read first, so an unknown target fails before anything is allocated.
  Status st = currencyRead(system, target, &cur);
  if (st != 0) return st;
  auto* mc = new (std::nothrow) MoneyChanger;
  if (mc == nullptr) return VIEW_NO_MEMORY;
  mc->system = system;
  mc->source = source;
  mc->target = target;
  mc->date = rateDate;
  // Clamped to 0..3 so that the exponent 3 - d in curMoneychangeComputeHome never goes negative;
  // for example, 4 becomes 3.
  mc->decimals = cur.decimals < 0 ? 0 : cur.decimals > 3 ? 3 : cur.decimals;
  if (source == target) {
    mc->hasRate = true;
    mc->rate = kRateOne;
    mc->oper = tables::kRateMultiply;
  }
  *out = mc;
  return 0;
}

Status curMoneychangeLookupRate(MoneyChanger* mc, const std::string& rateType, RateRecord* found,
                                int* result) {
  if (mc == nullptr || found == nullptr || result == nullptr) return HOST_BAD_ARGUMENT;
  // The key asked for, which an overflow leaves for the caller to name.
  *found = RateRecord{mc->target, rateType, mc->source, mc->date, 0, 0, 0};
  // Looked up with the target as the home currency and the source as the currency converted from.
  Status st = rateLookup(mc->system, mc->target, rateType, mc->source, mc->date, found, result);
  // Only a found rate replaces the changer's rate. A successful call with any other answer returns
  // 0, with `result` giving the reason, and any earlier rate stays in use.
  if (st != 0 || *result != kRateFound) return st;
  mc->hasRate = true;
  mc->rate = found->rate;
  mc->oper = found->oper;
  return 0;
}

Status curMoneychangeLookupRate(MoneyChanger* mc, const std::string& rateType) {
  RateRecord r;
  int result = kRateNone;
  const Status st = curMoneychangeLookupRate(mc, rateType, &r, &result);
  if (st != 0) return st;
  return result == kRateFound ? 0 : DB_NOT_FOUND;
}

Status curMoneychangeSetCompositeRate(MoneyChanger* mc, const unsigned char rate[8], int16_t oper) {
  if (mc == nullptr || rate == nullptr) return HOST_BAD_ARGUMENT;
  // Both the operation and the decoded rate are checked before the changer changes, so a rejected
  // composite rate leaves the earlier one in place.
  if (!rateFieldFault(RateField::kOper, oper).empty()) return HOST_BAD_ARGUMENT;
  int64_t value = 0;
  Status st = decToScaled64(rate, 8, &value);
  if (st != 0) return st;
  if (!rateFieldFault(RateField::kRate, value).empty()) return HOST_BAD_ARGUMENT;
  mc->hasRate = true;
  mc->rate = value;
  mc->oper = oper;
  return 0;
}

Status curMoneychangeComputeHome(const MoneyChanger* mc, const unsigned char in[10],
                                 unsigned char out[10]) {
  if (mc == nullptr || in == nullptr || out == nullptr) return HOST_BAD_ARGUMENT;
  if (!mc->hasRate) return DB_NOT_FOUND;
  // The rate divides below: whatever set it, a rate that breaks its rules
  // converts nothing.
  if (!rateFieldFault(RateField::kRate, mc->rate).empty() ||
      !rateFieldFault(RateField::kOper, mc->oper).empty())
    return HOST_BAD_ARGUMENT;
  __int128 amount = 0;  // 3 decimals
  Status st = decToScaled(in, 10, &amount);
  if (st != 0) return st;
  // With d = 2, multiplying 1.000 (1000) by rate 1.5 (15000000) gives 15000000000 at 10 decimals,
  // which over 10^8 is 150, or 1.50. Dividing, 3000 x 10^6 over 15000000 gives 200, or 2.00.
  const int d = mc->decimals;
  // The result with the target's d decimals: amount x rate carries 10
  // decimals, amount / rate is scaled up first.
  const __int128 rounded = mc->oper == tables::kRateMultiply
                               ? roundedDiv(amount * mc->rate, pow10(10 - d))
                               : roundedDiv(amount * pow10(4 + d), mc->rate);
  unsigned char value[10];
  // The result goes back to 3 decimals, so 150 becomes 1500: the target's precision with trailing
  // zeros.
  st = decFromScaled(value, sizeof value, rounded * pow10(3 - d));
  if (st != 0) return st;
  // Copied only after encoding succeeds, so a failed conversion leaves `out` unchanged.
  for (int i = 0; i < 10; ++i) out[i] = value[i];
  return 0;
}

void curMoneychangeFree(MoneyChanger* mc) { delete mc; }

}  // namespace host
