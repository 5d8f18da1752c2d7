// The rules of a report specification that need no view call of their own:
// the rate type rule and the delivery check.
//
// The rate type rule decides whether a report currency needs a rate type:
// a company that keeps one currency, or a report in the company's home
// currency, converts nothing and accepts any rate type (blank included);
// otherwise the rate type must be given, be defined, and have a currency
// table for the home currency. The lookups are the caller's (the view asks
// the host's rate type and currency table views), passed in as functions.
//
// The delivery check: file and e-mail delivery need a file name; file
// delivery a destination folder; e-mail delivery a message and, by the
// recipient kind, a recipient or a recipient group.
#ifndef QXREPT_REPT_RULES_H
#define QXREPT_REPT_RULES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qxrept {

// Text numbers (application QX) of the messages.
inline constexpr int32_t kMsgRateTypeBlank = 7690;
inline constexpr int32_t kMsgRateTypeUndefined = 7691;    // %s rate type
inline constexpr int32_t kMsgNoCurrencyTable = 7692;      // %s currency, %s rate type
inline constexpr int32_t kMsgFileNameBlank = 7693;
inline constexpr int32_t kMsgFolderBlank = 7694;
inline constexpr int32_t kMsgEmailMessageBlank = 7695;
inline constexpr int32_t kMsgRecipientBlank = 7696;
inline constexpr int32_t kMsgRecipientGroupBlank = 7697;

// What a lookup found.
enum class Lookup : uint8_t {
  kFound,
  kMissing,
  kFailed,  // the lookup itself failed: invalid, the failure already reported
};

struct RuleMessage {
  int32_t message;
  std::vector<std::string> args;
};

struct RateTypeVerdict {
  bool valid = true;
  std::vector<RuleMessage> messages;  // at most one
};

// The company's currency facts.
struct CompanyCurrency {
  bool multicurrency;
  std::string home;  // home currency, 3 characters
};

// The rate type rule for `rateType` (2 characters) on a report in
// `reportCurrency` (3 characters). `rateTypeDefined(type)` and
// `currencyTable(currency, type)` are asked in that order, only when
// needed.
RateTypeVerdict CheckRateType(const CompanyCurrency& company, const std::string& reportCurrency,
                              const std::string& rateType,
                              const std::function<Lookup(const std::string&)>& rateTypeDefined,
                              const std::function<Lookup(const std::string&, const std::string&)>&
                                  currencyTable);

// The delivery fields of a specification.
struct Delivery {
  int16_t method;  // DELMETHOD: 0 none, 1 printer, 2 destination code, 3 file, 4 e-mail
  std::string fileName, folder, emailMessage;
  int16_t recipientKind;  // SWETYPE: 0 one recipient, else a recipient group
  std::string recipient, recipientGroup;
};

// Every failed delivery check, in order; the record check's result is
// their number.
std::vector<RuleMessage> CheckDelivery(const Delivery& d);

}  // namespace qxrept

#endif  // QXREPT_REPT_RULES_H
