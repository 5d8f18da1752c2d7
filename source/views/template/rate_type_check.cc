// The rate type rule (rate_type_check.h).
#include "rate_type_check.h"

#include <cstdio>
#include <string>

#include "composites.h"
#include "host/fiscal.h"
#include "host/link.h"
#include "host/master_rules.h"
#include "host/message.h"
#include "messages.h"
#include "viewcalls.h"

namespace tmpl {
namespace {

// The first `width` characters of a code as the field holds them: a NUL
// ends the code, the rest is blank.
std::string Padded(const char* code, size_t width) {
  std::string out(width, ' ');
  for (size_t i = 0; code != nullptr && i < width && code[i] != '\0'; ++i) out[i] = code[i];
  return out;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

host::Status Refuse(ViewInstance* v, const char* format, const std::string& a = "",
                    const std::string& b = "") {
  char text[512];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  host::msgPostText(v->hpib, kSeverityError, text);
  return host::VIEW_CHECK_FAILED;
}

// Opens lookup c on demand and puts `code` into its field `field`
// (verified).
host::Status PutLookup(ViewInstance* v, int32_t c, int32_t field, const std::string& code) {
  const host::Status s = OpenComposite(v, c);
  if (host::isError(s)) return s;
  return viewExtendedPut(v->composites[c], field, code.data(), static_cast<int32_t>(code.size()),
                         true);
}

}  // namespace

host::Status CheckRateType(ViewInstance* v, const RateTypeLookups& lookups, const char* rateType,
                           const char* reportCurrency) {
  host::CompanyInfo company;
  host::Status s = ReadCompanyInfo(v, &company);
  if (host::isError(s)) return s;
  const std::string home = Padded(company.homeCurrency.c_str(), 3);
  if (!company.multicurrency || Padded(reportCurrency, 3) == home) return host::VIEW_OK;
  // A home currency the system does not hold is the profile's fault, which
  // its own rule names (HOMECUR, host/master_rules.h): no rate type can
  // have a currency table for it, and the refusal would blame the rate
  // type of every record that names one.
  host::LinkId system = 0;
  std::string homeFault;
  s = host::lnkSystem(v->hpib, &system);
  if (!host::isError(s)) s = host::currencyCodeFault(system, "HOMECUR", Trimmed(home), &homeFault);
  if (host::isError(s)) return s;
  if (!homeFault.empty()) return host::VIEW_OK;

  const std::string type = Padded(rateType, 2);
  if (Trimmed(type).empty()) return Refuse(v, kMsgRateTypeBlank);

  constexpr int32_t kRateTypeField = 1;
  s = PutLookup(v, lookups.rateTypes, kRateTypeField, type);
  if (host::isError(s)) return s;
  if (host::isError(viewExtendedRead(v->composites[lookups.rateTypes])))
    return Refuse(v, kMsgRateTypeUndefined, Trimmed(type));

  constexpr int32_t kTableHomeField = 1, kTableRateTypeField = 2;
  s = PutLookup(v, lookups.currencyTables, kTableHomeField, home);
  if (!host::isError(s)) s = PutLookup(v, lookups.currencyTables, kTableRateTypeField, type);
  if (host::isError(s)) return s;
  if (host::isError(viewExtendedRead(v->composites[lookups.currencyTables])))
    return Refuse(v, kMsgNoCurrencyTable, Trimmed(home), Trimmed(type));
  return host::VIEW_OK;
}

}  // namespace tmpl
