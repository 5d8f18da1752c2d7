// Invented currency values and the rate tables derived from them.
#include "currencies.h"

#include <cmath>

#include "host/date.h"

namespace host::samples {

namespace {

const std::vector<Currency> kCurrencies = {
    {"USD", "US Dollar", "$", 2},
    {"CAD", "Canadian Dollar", "$", 2},
    {"EUR", "Euro", "EUR", 2},
    {"GBP", "Pound Sterling", "\xC2\xA3", 2},
    {"JPY", "Japanese Yen", "\xC2\xA5", 0},
};

const std::vector<RateType> kRateTypes = {
    {"SP", "Spot rate"},
    {"AV", "Average rate"},
};

// Value of one unit in US dollars in month m (0 = the first month).
double usdValue(const std::string& cur, int m, bool average) {
  // For the same month index, average values sit half a month earlier than spot values: with m =
  // 3, spot uses t = 3 and average uses t = 2.5.
  double t = m + (average ? -0.5 : 0.0);
  if (cur == "CAD") return 0.74 + 0.03 * std::sin(t / 5.0);
  if (cur == "EUR") return 1.08 + 0.05 * std::sin(t / 7.0 + 1.0);
  if (cur == "GBP") return 1.26 + 0.04 * std::sin(t / 6.0 + 2.0);
  if (cur == "JPY") return 0.0072 + 0.0004 * std::sin(t / 4.0);
  // USD and any code not listed are worth 1.0, so a USD home or source drops out of the ratio
  // below.
  return 1.0;
}

}  // namespace

const std::vector<Currency>& currencies() { return kCurrencies; }
const std::vector<RateType>& rateTypes() { return kRateTypes; }

std::vector<Rate> rates(const std::vector<std::string>& homes, int firstYear, int years) {
  std::vector<Rate> out;
  // Each home's sources are the other homes in the list; a USD home also gets GBP and JPY. Rows
  // come out grouped by home, rate type, source and then month.
  for (const std::string& home : homes) {
    std::vector<std::string> sources;
    for (const std::string& h : homes) {
      if (h != home) sources.push_back(h);
    }
    if (home == "USD") {
      sources.push_back("GBP");
      sources.push_back("JPY");
    }
    for (const RateType& rt : kRateTypes) {
      bool average = std::string(rt.code) == "AV";
      for (const std::string& src : sources) {
        for (int m = 0; m < years * 12; ++m) {
          // The month index runs across years: with firstYear 2023, m = 14 gives y = 2024 and mon
          // = 3.
          int y = firstYear + m / 12, mon = m % 12 + 1;
          Rate r;
          r.home = home;
          r.type = rt.code;
          r.source = src;
          // AV rates take effect on the first of the month and SP rates on its last day, which
          // dateDaysInMonth supplies.
          r.date = average ? dateJoin(y, mon, 1) : dateJoin(y, mon, dateDaysInMonth(y, mon));
          r.oper = (home == "CAD" && src == "EUR") ? 2 : 1;
          // For multiply, v is source per home in dollar terms, so home = source x rate; for
          // divide the ratio is inverted. A CAD home with a USD source at 0.74 gives v ≈ 1.351.
          double v = r.oper == 1 ? usdValue(src, m, average) / usdValue(home, m, average)
                                 : usdValue(home, m, average) / usdValue(src, m, average);
          // The rate is stored with 7 implied decimals: 1.35 becomes 13500000.
          r.rate = std::llround(v * 1e7);
          out.push_back(r);
        }
      }
    }
  }
  return out;
}

const Rate* findRate(const std::vector<Rate>& all, const std::string& home, const std::string& type,
                     const std::string& source, int32_t date) {
  // Linear scan over every rate. The strict > means that among equal dates the first match is
  // kept.
  const Rate* best = nullptr;
  for (const Rate& r : all) {
    if (r.home == home && r.type == type && r.source == source && r.date <= date &&
        (best == nullptr || r.date > best->date)) {
      best = &r;
    }
  }
  return best;
}

int64_t homeToSource(int64_t home, const Rate& r) {
  // home = source * rate (multiply) or source / rate (divide), rate scaled 1e7.
  __int128 num =
      r.oper == 1 ? static_cast<__int128>(home) * 10000000 : static_cast<__int128>(home) * r.rate;
  __int128 den =
      r.oper == 1 ? static_cast<__int128>(r.rate) * 10 : static_cast<__int128>(10000000) * 10;
  // Whole cents: divide by 10 more, round half away from zero, scale back.
  __int128 q = num / den, rem = num % den;
  // Division truncates toward zero, so the remainder carries the sign of num. With home 50 and
  // rate 20000000, q = 2 and rem = 1e8, and since 2e8 >= den, q becomes 3 and the result is 30;
  // home -50 gives -30.
  if (2 * (rem < 0 ? -rem : rem) >= den) q += num < 0 ? -1 : 1;
  return static_cast<int64_t>(q * 10);
}

}  // namespace host::samples
