// The field rules of a rate record and their words (host/currency.h).
#include <cstdio>
#include <string>

#include "host/currency.h"
#include "host/tables/cs_tables.h"

namespace host {

namespace {

// One field rule: the field's name, how its value is shown (decimals), the
// test a value must pass and the rule in words.
struct RateRule {
  // The rule's field; RuleOf and rateRecordFault both look rules up by this value.
  RateField field;
  const char* name;
  int decimals;
  // Returns true when the value passes the rule. All three entries supply a captureless lambda,
  // which converts to this plain function pointer and lets the table stay constexpr.
  bool (*keeps)(int64_t value);
  const char* rule;
};

// The order of the entries is the order rateRecordFault checks them: RATE, then RATEOPER, then
// SPREAD. So a record with several broken fields reports only the first of them.
constexpr RateRule kRateRules[] = {
    {RateField::kRate, "RATE", 7, [](int64_t v) { return v > 0; },
     "an exchange rate must be above 0"},
    {RateField::kOper, "RATEOPER", 0,
     [](int64_t v) { return v == tables::kRateMultiply || v == tables::kRateDivide; },
     "the rate operator must be 1 (multiply) or 2 (divide)"},
    {RateField::kSpread, "SPREAD", 7, [](int64_t v) { return v >= 0; },
     "a spread must be 0 or more"},
};

// Linear search over the three rules. A field not in the table falls back to the first entry, the
// RATE rule.
const RateRule& RuleOf(RateField f) {
  for (const RateRule& r : kRateRules)
    if (r.field == f) return r;
  return kRateRules[0];
}

// `value` with `decimals` digits after the point ("-1.5000000").
std::string Shown(int64_t value, int decimals) {
  if (decimals == 0) return std::to_string(value);
  const bool negative = value < 0;
  // The magnitude is negated in unsigned arithmetic, so even the most negative int64_t has a
  // magnitude that fits.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t scale = 1;
  // scale is 10^decimals; 7 decimals give 10000000.
  for (int i = 0; i < decimals; ++i) scale *= 10;
  char text[48];
  // The sign is printed apart from the integer part, so small negatives keep it. Worked: -1 at 7
  // decimals gives integer 0 and fraction 1 padded to "0000001", so "-0.0000001". -15000000 gives
  // 1 and 5000000, so "-1.5000000".
  std::snprintf(text, sizeof text, "%s%llu.%0*llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / scale), decimals,
                static_cast<unsigned long long>(magnitude % scale));
  return text;
}

std::string DateShown(int32_t yyyymmdd) {
  char text[16];
  // The date is split by division alone, with no check that it is a real date: 20251231 gives
  // 2025, 12 and 31.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100,
                yyyymmdd % 100);
  return text;
}

}  // namespace

std::string rateFieldFault(RateField f, int64_t value) {
  const RateRule& r = RuleOf(f);
  // An empty string means the value keeps the rule; callers compare against "".
  if (r.keeps(value)) return "";
  return std::string(r.name) + " is " + Shown(value, r.decimals) + "; " + r.rule;
}

std::string rateRecordKey(const RateRecord& r) {
  return r.source + " to " + r.home + ", rate type " + r.rateType + ", dated " + DateShown(r.date);
}

std::string rateRecordFault(const RateRecord& rec) {
  for (const RateRule& r : kRateRules) {
    // Picks the record member that the rule's field names. Any field other than kRate or kOper
    // reads the spread.
    const int64_t value = r.field == RateField::kRate   ? rec.rate
                          : r.field == RateField::kOper ? rec.oper
                                                        : rec.spread;
    // Returns on the first broken rule. The test record with rate 0, operator 3 and spread -1
    // reports only RATE.
    if (r.keeps(value)) continue;
    return "the exchange rate " + rateRecordKey(rec) + " (table " + tables::csRates().name() +
           ") has " + r.name + " " + Shown(value, r.decimals) + "; " + r.rule;
  }
  return "";
}

namespace {

// What a rate record that cannot be read holds, after its key.
constexpr char kUnreadable[] =
    " holds a RATE, RATEOPER or SPREAD that does not fit its field (too large, or no number)";

}  // namespace

std::string rateUnreadableFault(const RateRecord& r) {
  return "the exchange rate " + rateRecordKey(r) + " (table " + tables::csRates().name() + ")" +
         kUnreadable;
}

// found supplies the currency pair and rate type. date is the date that was asked for. result is
// the lookup's outcome code.
std::string rateLookupFault(const RateRecord& found, int result, int32_t date) {
  const std::string pair = found.source + " to " + found.home;
  const std::string table = " (table " + tables::csRates().name() + ")";
  switch (result) {
    // A broken record is described by its own key, so the message carries its stored date.
    case kRateBroken: return rateRecordFault(found);
    case kRateLater:
      // For kRateLater, found holds the pair's earliest record, and its date is named beside the
      // date asked.
      return "no exchange rate " + pair + " of rate type " + found.rateType + " is in effect on " +
             DateShown(date) + table + ": the earliest is dated " + DateShown(found.date);
    case kRateOverflow:
      // An unreadable record is named by the asked date, not by found.date.
      return "the exchange rate " + pair + ", rate type " + found.rateType + ", in effect on " +
             DateShown(date) + table + kUnreadable;
    // Any other result code yields the empty string.
    default: return "";
  }
}

}  // namespace host
