// Currencies, rate types and exchange rates of the generated installation.
//
// Rates are derived from an invented value of each currency in US dollars
// that drifts smoothly month by month, so every pair agrees with every
// other. Each home currency has a currency table for SP (spot, dated the
// last day of each month) and AV (average, dated the first day) with a
// rate for every other currency a company uses; the US-dollar tables also
// carry GBP and JPY. Home CAD takes EUR with the divide operator; every
// other rate multiplies (home amount = source amount x rate).
#ifndef KLV_SAMPLES_CURRENCIES_H
#define KLV_SAMPLES_CURRENCIES_H

#include <cstdint>
#include <string>
#include <vector>

namespace host::samples {

struct Currency {
  const char* code;
  const char* name;
  const char* symbol;  // UTF-8 of a Latin-1 character where one exists
  int16_t decimals;
};

struct RateType {
  const char* code;
  const char* desc;
};

struct Rate {
  std::string home, type, source;
  int32_t date;  // yyyymmdd the rate takes effect
  int64_t rate;  // 7 decimals, unscaled
  int16_t oper;  // 1 multiply, 2 divide
};

const std::vector<Currency>& currencies();
const std::vector<RateType>& rateTypes();

// Every rate of the currency tables of `homes` for the months of
// firstYear..firstYear+years-1, sources `used` (plus GBP and JPY for USD).
std::vector<Rate> rates(const std::vector<std::string>& homes, int firstYear, int years);

// The rate of (home, type, source) in effect on `date` among `all`, or
// nullptr (no such pair, or no rate on or before the date).
const Rate* findRate(const std::vector<Rate>& all, const std::string& home, const std::string& type,
                     const std::string& source, int32_t date);

// Converts a home amount (unscaled, 3 decimals) to the source currency of
// `r`, rounded half away from zero to whole cents (multiples of 10).
int64_t homeToSource(int64_t home, const Rate& r);

}  // namespace host::samples

#endif  // KLV_SAMPLES_CURRENCIES_H
