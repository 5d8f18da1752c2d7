// The rate type rule and the delivery check (rept_rules.h).
#include "rept_rules.h"

namespace qxrept {
namespace {

bool Blank(const std::string& s) { return s.find_first_not_of(" \0", 0, 2) == std::string::npos; }

// The first `width` characters, blank-padded: codes are compared as fields.
std::string Field(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  for (char& c : out)
    if (c == '\0') c = ' ';
  out.resize(width, ' ');
  return out;
}

std::string Trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(" \0", std::string::npos, 2);
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

RateTypeVerdict CheckRateType(const CompanyCurrency& company, const std::string& reportCurrency,
                              const std::string& rateType,
                              const std::function<Lookup(const std::string&)>& rateTypeDefined,
                              const std::function<Lookup(const std::string&, const std::string&)>&
                                  currencyTable) {
  RateTypeVerdict v;
  if (!company.multicurrency || Field(reportCurrency, 3) == Field(company.home, 3)) return v;
  v.valid = false;
  if (Blank(rateType)) {
    v.messages.push_back({kMsgRateTypeBlank, {}});
    return v;
  }
  const std::string type = Field(rateType, 2);
  switch (rateTypeDefined(type)) {
    case Lookup::kFailed:
      return v;
    case Lookup::kMissing:
      v.messages.push_back({kMsgRateTypeUndefined, {Trimmed(type)}});
      return v;
    case Lookup::kFound:
      break;
  }
  const std::string home = Field(company.home, 3);
  switch (currencyTable(home, type)) {
    case Lookup::kFailed:
      return v;
    case Lookup::kMissing:
      v.messages.push_back({kMsgNoCurrencyTable, {Trimmed(home), Trimmed(type)}});
      return v;
    case Lookup::kFound:
      break;
  }
  v.valid = true;
  return v;
}

std::vector<RuleMessage> CheckDelivery(const Delivery& d) {
  std::vector<RuleMessage> out;
  constexpr int16_t kFile = 3, kEmail = 4;
  if ((d.method == kFile || d.method == kEmail) && Blank(d.fileName))
    out.push_back({kMsgFileNameBlank, {}});
  if (d.method == kFile && Blank(d.folder)) out.push_back({kMsgFolderBlank, {}});
  if (d.method == kEmail) {
    if (Blank(d.emailMessage)) out.push_back({kMsgEmailMessageBlank, {}});
    if (d.recipientKind == 0 && Blank(d.recipient)) out.push_back({kMsgRecipientBlank, {}});
    if (d.recipientKind != 0 && Blank(d.recipientGroup))
      out.push_back({kMsgRecipientGroupBlank, {}});
  }
  return out;
}

}  // namespace qxrept
