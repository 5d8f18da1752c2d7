// The field rules of the master records a run reads (host/master_rules.h).
#include "host/master_rules.h"

#include <string>

#include "host/account_groups.h"
#include "host/currency.h"
#include "host/tables/cs_tables.h"
#include "host/tables/gl_tables.h"
#include "table_reader.h"

namespace host {

namespace {

std::string Trimmed(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return text.substr(0, end);
}

}  // namespace

std::string groupCategoryFault(int64_t code) {
  if (code >= kFirstGroupCategory && code <= kLastGroupCategory && code % kGroupCategoryStep == 0)
    return "";
  return "GRPCOD is " + std::to_string(code) + "; an account group's category must be one of " +
         std::to_string(kFirstGroupCategory) + ", " +
         std::to_string(kFirstGroupCategory + kGroupCategoryStep) + " ... " +
         std::to_string(kLastGroupCategory);
}

std::string currencyDecimalsFault(int64_t decimals) {
  if (decimals >= kMinCurrencyDecimals && decimals <= kMaxCurrencyDecimals) return "";
  return "DECIMALS is " + std::to_string(decimals) + "; a currency has " +
         std::to_string(kMinCurrencyDecimals) + " to " + std::to_string(kMaxCurrencyDecimals) +
         " decimals";
}

std::string segmentValueFault(const std::string& segment, const std::string& value, int length,
                              const std::string& field) {
  const std::string v = Trimmed(value);
  if (static_cast<int64_t>(v.size()) <= length) return "";
  return field + " is \"" + v + "\"; a value of segment " + Trimmed(segment) + " takes at most " +
         std::to_string(length < 0 ? 0 : length) + " characters";
}

Status segmentLength(LinkId company, const std::string& segment, int* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  services::TableReader r(company, tables::glSegments());
  if (r.status() != 0) return r.status();
  r.setText("IDSEG", segment);
  const Status st = r.read();
  if (st != 0) return st;
  int64_t length = 0;
  if (r.scaled("SEGLENGTH", &length) != 0) length = -1;
  *out = static_cast<int>(length);
  return 0;
}

Status homeCurrencyFault(LinkId system, const std::string& code, std::string* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  out->clear();
  const std::string c = Trimmed(code);
  CurrencyRecord rec;
  const Status st = currencyRead(system, c, &rec);
  if (st == 0) return 0;
  if (st != DB_NOT_FOUND) return st;
  *out = "HOMECUR is \"" + c + "\"; the currency " + (c.empty() ? "\"\"" : c) +
         " does not exist (table " + tables::csCurrencies().name() + ")";
  return 0;
}

}  // namespace host
